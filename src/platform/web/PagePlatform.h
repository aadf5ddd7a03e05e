#pragma once
// What the game calls of the page: src/platform/web/page_platform.js (back, online state,
// audio, links) and page_storage.js (the saved game), linked with --js-library, so a name
// here that the libraries lack fails the link. page_platform.js calls back
// catarena_page_back() and catarena_page_online(int) (PageLifecycle.cpp) by the same rule.
extern "C" {
// The game runs: the page pushes its history entries for back and starts passing on the
// online state. Answers 1 when the page is hidden now (a tab opened in the background).
int catarena_page_start(void);
// The game quit: the page goes back past its own history entries, so the player leaves it.
void catarena_page_leave(void);
// Resumes (1) or suspends (0) the Web Audio context SDL plays through; before the page's
// first touch the browser keeps it suspended, and the touch resumes it.
void catarena_page_audio(int running);
// Asks for a copy of the data folder to IndexedDB (coalesced: one in flight, one queued).
void catarena_storage_copy(void);
// What reading the saved game back found wrong, in words for the player, copied into `out`
// (at most `size` bytes with the terminator) once; answers the bytes written, 0 for nothing.
int catarena_storage_report(char* out, int size);
// Opens `url` in a new tab without a way back to this page; 1 when it opened (0: blocked).
int catarena_page_open_url(const char* url);
}
