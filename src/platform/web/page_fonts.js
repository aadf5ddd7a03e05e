// The page's half of platform/web/PageFonts.h: the game says which character it has no
// face for; this fetches the fonts of the chain's first entry that has it (fonts.json,
// written by tools/web/fonts.py: the chain in order, each entry's files and the code
// points they cover), writes them at their paths and tells the game. Each entry is
// fetched once; one that fails is said once in the console and not asked for again in
// this visit (its names fall back to the next entry that has them, or show boxes).
mergeInto(LibraryManager.library, {
  $CatarenaFonts: {
    list: null,  // promise of fonts.json's packages
    state: {},   // package name -> 'loading', 'loaded' or 'failed'
    none: {},    // code points no package (left) has
    covers: function (p, codepoint) {
      var ranges = p.ranges, lo = 0, hi = ranges.length - 1;
      while (lo <= hi) {
        var mid = (lo + hi) >> 1;
        if (codepoint < ranges[mid][0]) hi = mid - 1;
        else if (codepoint > ranges[mid][1]) lo = mid + 1;
        else return true;
      }
      return false;
    },
    // The first entry of the chain with the character, as the game's own fallback takes
    // it; one that came without it for this weight, or failed, hands on to the next.
    lacking: function (packages, codepoint) {
      for (var i = 0; i < packages.length; i++) {
        var p = packages[i];
        if (!CatarenaFonts.covers(p, codepoint)) continue;
        var state = CatarenaFonts.state[p.name];
        if (state === 'loading') return;
        if (!state) { CatarenaFonts.fetchPackage(p); return; }
      }
      CatarenaFonts.none[codepoint] = true;
    },
    fetchPackage: function (p) {
      CatarenaFonts.state[p.name] = 'loading';
      Promise.all(p.files.map(function (file) {
        return fetch(file.url).then(function (response) {
          if (!response.ok) throw new Error(file.url + ': HTTP ' + response.status);
          return response.arrayBuffer();
        });
      })).then(function (buffers) {
        p.files.forEach(function (file, i) {
          FS.mkdirTree(file.path.slice(0, file.path.lastIndexOf('/')));
          FS.writeFile(file.path, new Uint8Array(buffers[i]));
        });
        CatarenaFonts.state[p.name] = 'loaded';
        _catarena_fonts_added();
      }).catch(function (error) {
        CatarenaFonts.state[p.name] = 'failed';
        console.warn('catarena: the ' + p.name + ' fonts did not load (' + (error && error.message || error) +
                     '); names in them show boxes');
      });
    },
  },
  catarena_page_font_lacking__deps: ['$CatarenaFonts', '$FS'],
  catarena_page_font_lacking: function (codepoint) {
    codepoint = codepoint >>> 0;
    if (CatarenaFonts.none[codepoint]) return;
    if (!CatarenaFonts.list) {
      CatarenaFonts.list = fetch('fonts.json').then(function (response) {
        if (!response.ok) throw new Error('fonts.json: HTTP ' + response.status);
        return response.json();
      }).then(function (json) { return json.packages; });
      CatarenaFonts.list.catch(function (error) {
        console.warn('catarena: the list of fonts did not load (' + (error && error.message || error) +
                     '); names in other scripts show boxes');
      });
    }
    CatarenaFonts.list.then(function (packages) { CatarenaFonts.lacking(packages, codepoint); }, function () {});
  },
});
