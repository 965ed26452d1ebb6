// The criterion editor, bound to F2 on the entry screen.
#pragma once
#include <string>

namespace plavik {

// The editor: the highlight moves from item to item through the wrapped
// sentence; Del, Ins, ( ) + - change the list; Esc closes it.
void EDIT();
// Lays out M_SENTENCE in lines and items and
// draws the whole editor screen.
void FORMAT();
// Draws item p's part of the sentence in the colour; nothing for a p
// outside the list.
bool SEE(int p, const std::string& colour);
// A new item of the kind (0 empty slot, 16 "(", 17 ")") before item p;
// false, after a message, when the list is full.
bool INSERT(int p, int kind);

}  // namespace plavik
