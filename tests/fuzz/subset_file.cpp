// Fuzz target for the subset file loader: any bytes either load or are
// refused with a reason; what loads writes back to the same criterion.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "subset/subset_file.h"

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
    return 0;
}
