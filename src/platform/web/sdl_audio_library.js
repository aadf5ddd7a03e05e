// SDL's Web Audio backend (built from source, not emcc's SDL port) calls emscripten's
// autoResumeAudioContext and dynCall from its JavaScript. emcc adds those only for its own
// port; without them the first sound throws out of the frame and the game stops. This entry
// pulls them in (cmake/Web.cmake includes it by name).
mergeInto(LibraryManager.library, {
  catarena_sdl_audio_deps__deps: ['$autoResumeAudioContext', '$dynCall'],
  catarena_sdl_audio_deps: function () {},
});
