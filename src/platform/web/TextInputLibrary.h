#pragma once
// The page's text input element, as text_input_library.js provides it (linked with
// --js-library in cmake/Web.cmake): a name spelt wrong here is a link error. Rectangles
// are CSS pixels from the canvas's top left; strings are UTF-8.
extern "C" {
// The face the element's (unseen) text takes: the game's own font file in the page's
// file system, so the phone's caret handles and candidate window sit on the game's text.
void catarena_text_input_font(const char* path);
// Shows the element over a field's rectangle, with the field's text size and side padding.
void catarena_text_input_place(double x, double y, double width, double height, double fontPx, double padPx);
// Takes the element away (and its focus, with no call back).
void catarena_text_input_hide();
// What the element is called for assistive technology (the field's placeholder).
void catarena_text_input_set_label(const char* text);
// The element's value, unless an input method is composing in it.
void catarena_text_input_set_value(const char* text);
// Gives the element the focus with no call back; 1 when it took it.
int catarena_text_input_focus();
// Takes the focus from the element with no call back.
void catarena_text_input_blur();
// Writes the element's value (a composition included) into `out`, cut between whole
// characters to `size` bytes with its terminator; 1 while the element has the focus.
int catarena_text_input_read(char* out, int size);
}
