// Fuzz target for the subset file loader: any bytes either load or are
// refused with a reason; what loads writes back to the same criterion and
// renders as a rebuild of it does.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/globals.h"
#include "subset/criterion.h"
#include "fuzz/support/fuzz_target.h"
#include "subset/subset_format.h"

int fuzz_one(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const plavik::SubRead r = plavik::decode_subfile(bytes);
    if (!r.file) {
        if (r.error.empty()) std::abort();   // a refusal always says why
        return 0;
    }
    if (r.file->items.size() > 50) std::abort();
    const plavik::SubRead again = plavik::decode_subfile(plavik::encode_subfile(*r.file));
    if (!again.file || !(*again.file == *r.file)) std::abort();
    // Built into the criterion as a load builds it, it renders as a rebuild does.
    plavik::Globals& g = plavik::globals();
    plavik::crit_clear();
    for (const plavik::CritItem& it : r.file->items)
        if (!plavik::crit_append(it)) std::abort();
    const std::string sentence = g.M_SENTENCE, filt = g.M_FILT;
    const int parens = g.M_PARENS;
    plavik::REDO();
    if (g.M_SENTENCE != sentence || g.M_FILT != filt || g.M_PARENS != parens) std::abort();
    if (g.M_HIGHEST != int(r.file->items.size()) || g.M_CURRENT != g.M_HIGHEST) std::abort();
    return 0;
}
