// The page's platform for the game, linked with --js-library (cmake/Web.cmake): the browser's
// back as the game's back key and leaving the page once the game quit, the online state,
// Web Audio resumed at the first touch, links in a new tab. (The saved game and its tab lock
// are page_storage.js; page visibility comes through SDL's own window events,
// PageLifecycle.cpp.) The game calls the functions at the end through
// src/platform/web/PagePlatform.h, and this file calls the game's through __deps: a name
// missing on either side fails the link.
mergeInto(LibraryManager.library, {
  $catarenaPage__deps: ['catarena_page_back', 'catarena_page_online'],
  $catarenaPage__postset: 'catarenaPage.install();',
  $catarenaPage: {
    started: false,
    quitting: false,
    gestured: false,
    at: 0, // how many of the game's history entries lie below the current one
    before: 0, // the tab's history entries before the game's first

    install: function () {
      const page = catarenaPage;
      // A page left after the game quit comes back as a fresh start, as an app does.
      window.addEventListener('pageshow', (event) => { if (event.persisted && page.quitting) location.reload(); });
      window.addEventListener('popstate', (event) => page.onBack(event));
      window.addEventListener('online', () => { if (page.started) _catarena_page_online(1); });
      window.addEventListener('offline', () => { if (page.started) _catarena_page_online(0); });
      for (const type of ['pointerdown', 'touchstart', 'mousedown', 'keydown'])
        window.addEventListener(type, () => page.onGesture(), { capture: true, passive: true });
    },

    // ---- back and quitting
    // Each history entry of the game carries { catarena: k, before: b }: k counts the game's
    // entries below it (0 is the one the page loaded in), b the tab's entries before the game.
    // The page pushes one above its own at the start and one more at the first touch
    // (Chrome's back button skips entries pushed before the page was touched).
    push: function () {
      const page = catarenaPage;
      page.at++;
      history.pushState({ catarena: page.at, before: page.before }, '');
    },
    onBack: function (event) {
      const page = catarenaPage;
      if (!page.started) return;
      const state = event.state;
      page.at = state && typeof state.catarena == 'number' ? state.catarena : 0;
      if (page.quitting) return; // on the way out
      _catarena_page_back();
      page.push(); // the page stays until the game quits
    },
    onGesture: function () {
      const page = catarenaPage;
      if (page.started && !page.gestured && !page.quitting) page.push();
      page.gestured = true;
      const audio = Module['SDL2'] && Module['SDL2'].audioContext;
      if (audio && audio.state == 'suspended' && document.visibilityState != 'hidden') audio.resume();
    },
  },

  catarena_page_start__deps: ['$catarenaPage'],
  catarena_page_start: function () {
    const page = catarenaPage;
    page.started = true;
    const state = history.state;
    if (state && typeof state.catarena == 'number' && typeof state.before == 'number') {
      // Reloaded on one of its own entries: the count goes on from there.
      page.at = state.catarena;
      page.before = state.before;
    } else {
      // A fresh load has no entries after it: all the others came before.
      page.at = 0;
      page.before = Math.max(0, history.length - 1);
      history.replaceState({ catarena: 0, before: page.before }, '');
    }
    page.push();
    if (page.gestured) page.push();
    return document.visibilityState == 'hidden' ? 1 : 0;
  },

  catarena_page_leave__deps: ['$catarenaPage'],
  catarena_page_leave: function () {
    const page = catarenaPage;
    if (page.quitting) return;
    page.quitting = true;
    console.info('page: the game quit; leaving the page');
    // Straight to the page before the game (entries between are passed, not loaded); in a tab
    // the game opened, down to its first entry, where the browser's next back is its own.
    if (page.before > 0) history.go(-(page.at + 1));
    else if (page.at > 0) history.go(-page.at);
  },

  catarena_page_audio__deps: ['$catarenaPage'],
  catarena_page_audio: function (running) {
    const audio = Module['SDL2'] && Module['SDL2'].audioContext;
    if (!audio) return;
    // Before the first touch the browser keeps it suspended; the touch resumes it.
    if (running && audio.state == 'suspended' && catarenaPage.gestured) audio.resume();
    if (!running && audio.state == 'running') audio.suspend();
  },

  // 1 when the link opened. The new tab gets no way back to this page (no opener); a
  // blocked pop-up answers null.
  catarena_page_open_url: function (url) {
    const opened = window.open('', '_blank');
    if (!opened) return 0;
    opened.opener = null;
    opened.location.href = UTF8ToString(url);
    return 1;
  },
});
