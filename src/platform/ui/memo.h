// Memo texts: the viewer and editor in a window, and word wrap to a width.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class MemoMode { Display, Browse, Edit };
// Display draws and returns at once; Browse scrolls until Esc; Edit returns
// the edited text on Ctrl-W and the text unchanged on Esc (lastkey() tells).
std::string memoedit(const std::string& text, int top, int left, int bottom, int right,
                     MemoMode mode);
// Word wrap to a width: CR LF ends a paragraph, the soft break (141 + blank)
// reads as a word space, a word longer than the width is cut.
std::vector<std::string> wrap_text(const std::string& text, int width);
// The same lines one by one, none kept (each view lasts for its call).
void wrap_each(const std::string& text, int width, const std::function<void(std::string_view)>& line);
int mlcount(const std::string& text, int width);
std::string memoline(const std::string& text, int width, int n);   // 1-based, padded to width

}  // namespace rt
