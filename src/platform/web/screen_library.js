// The phone's screen for the page (declared in src/platform/web/PageScreen.h): the cap on
// the drawing buffer's pixel ratio, full screen and landscape at the first touch, the safe
// area's insets, and the Screen Wake Lock. Linked with --js-library (cmake/Web.cmake).
mergeInto(LibraryManager.library, {
  $catarenaScreen: {
    maxPixelRatio: 0, // 0: uncapped (before install)
    insets: [0, 0, 0, 0], // left, top, right, bottom, CSS pixels
    awakeWanted: false,
    sentinel: null, // the wake lock held now
    requesting: false,
    installed: false,
    said: {},
    // One console line per topic: a refused request is news once, not every frame.
    sayOnce: function (topic, text) {
      if (catarenaScreen.said[topic]) return;
      catarenaScreen.said[topic] = true;
      console.info('screen: ' + text);
    },

    // env(safe-area-inset-*) is only readable through a style: one hidden probe per side,
    // as wide as its inset, watched for changes (rotation, a notch moving sides).
    watchSafeArea: function () {
      var probes = ['left', 'top', 'right', 'bottom'].map(function (side) {
        var probe = document.createElement('div');
        probe.setAttribute('aria-hidden', 'true');
        probe.style.cssText = 'position:fixed;left:0;top:0;height:0;visibility:hidden;pointer-events:none;' +
          'width:env(safe-area-inset-' + side + ',0px)';
        document.body.appendChild(probe);
        return probe;
      });
      var read = function () {
        for (var i = 0; i < 4; i++) catarenaScreen.insets[i] = probes[i].getBoundingClientRect().width || 0;
      };
      read();
      if (typeof ResizeObserver === 'function') {
        var observer = new ResizeObserver(read);
        probes.forEach(function (probe) { observer.observe(probe); });
      }
      window.addEventListener('resize', read);
    },

    // Full screen, then landscape, asked at the first touch (both need a gesture). Where
    // either is refused (iPhones have no full screen for pages; desktop browsers lock no
    // orientation) the page's "turn your phone" card keeps covering an upright screen.
    askFullscreen: function () {
      var root = document.documentElement;
      var request = root.requestFullscreen || root.webkitRequestFullscreen;
      if (!request) {
        catarenaScreen.sayOnce('fullscreen', 'this browser has no full screen for pages');
        return;
      }
      Promise.resolve(request.call(root, { navigationUI: 'hide' })).then(function () {
        if (!screen.orientation || typeof screen.orientation.lock !== 'function')
          throw new Error('this browser cannot hold the screen in landscape');
        return screen.orientation.lock('landscape').then(function () {
          console.info('screen: full screen, held in landscape');
        });
      }, function (error) {
        throw new Error('full screen refused (' + (error && error.message || error) + ')');
      }).catch(function (error) {
        var why = String(error && error.message || error).replace(/\.$/, '');
        console.info('screen: ' + why + '; the "turn your phone" card stays');
      });
    },

    // The wake lock follows the game's wish while the page is shown. Browsers drop it when
    // the page is hidden; it is let go explicitly then too, and taken again when shown.
    applyWakeLock: function () {
      var s = catarenaScreen;
      var want = s.awakeWanted && document.visibilityState === 'visible';
      if (want && !s.sentinel && !s.requesting) {
        if (!navigator.wakeLock) {
          s.sayOnce('wakelock', 'no Screen Wake Lock in this browser; the screen may dim during a match');
          return;
        }
        s.requesting = true;
        navigator.wakeLock.request('screen').then(function (sentinel) {
          s.requesting = false;
          s.sentinel = sentinel;
          sentinel.addEventListener('release', function () {
            if (s.sentinel === sentinel) s.sentinel = null;
          });
          s.applyWakeLock(); // the wish may have changed meanwhile
        }, function (error) {
          s.requesting = false;
          s.sayOnce('wakelock-refused', 'the screen cannot be kept awake (' + (error && error.message || error) + ')');
        });
      } else if (!want && s.sentinel) {
        var held = s.sentinel;
        s.sentinel = null;
        held.release().catch(function () {});
      }
    },
  },

  catarena_screen_install__deps: ['$catarenaScreen'],
  catarena_screen_install: function (maxPixelRatio) {
    var s = catarenaScreen;
    s.maxPixelRatio = maxPixelRatio;
    if (s.installed) return;
    s.installed = true;
    s.watchSafeArea();
    // While the page goes full screen, the browser hands touches on as events it will not
    // let be cancelled, and says so in the console when SDL's handler tries anyway. The
    // touch itself still reaches the game; only the useless cancel is skipped.
    if (typeof TouchEvent === 'function') {
      var cancel = TouchEvent.prototype.preventDefault;
      TouchEvent.prototype.preventDefault = function () {
        if (this.cancelable) cancel.call(this);
      };
    }
    var firstTouch = function () {
      window.removeEventListener('touchend', firstTouch, true);
      s.askFullscreen();
    };
    window.addEventListener('touchend', firstTouch, { capture: true, passive: true });
    document.addEventListener('visibilitychange', s.applyWakeLock);
  },

  catarena_screen_safe_area__deps: ['$catarenaScreen'],
  catarena_screen_safe_area: function (out) {
    for (var i = 0; i < 4; i++) HEAPF32[(out >> 2) + i] = catarenaScreen.insets[i];
  },

  catarena_screen_keep_awake__deps: ['$catarenaScreen'],
  catarena_screen_keep_awake: function (awake) {
    catarenaScreen.awakeWanted = awake !== 0;
    catarenaScreen.applyWakeLock();
  },

  // SDL sizes the canvas's drawing buffer as its CSS size times this ratio, at the start
  // and at every resize; capped here, a phone at 2.625 draws a third of the pixels.
  emscripten_get_device_pixel_ratio__deps: ['$catarenaScreen'],
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio === 'number' && devicePixelRatio) || 1.0;
    var cap = catarenaScreen.maxPixelRatio;
    return cap > 0 ? Math.min(ratio, cap) : ratio;
  },
});
