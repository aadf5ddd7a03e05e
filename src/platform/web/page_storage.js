// The saved game in the page, linked with --js-library (cmake/Web.cmake):
//  - one tab at a time on it (a Web Lock; a BroadcastChannel where the page is not a secure
//    context and has no navigator.locks);
//  - the data folder /data: IDBFS over MEMFS, read back from IndexedDB record by record
//    before main, and copied back after every write the store announces.
// The game calls catarena_storage_* through src/platform/web/PagePlatform.h: a name missing
// here fails the link.
mergeInto(LibraryManager.library, {
  $catarenaData__deps: ['$FS', '$IDBFS'],
  $catarenaData__postset: 'catarenaData.install();',
  $catarenaData: {
    folder: '/data',
    gone: false, // this tab gave the saved game up when it was hidden for good (pagehide)
    report: '', // what the read-back could not read, said to the player once the game runs
    storage: { mounted: false, writable: false, copying: false, again: false, copies: 0, failures: 0,
      durations: [], waiters: [], readMs: -1 },

    install: function () {
      const data = catarenaData;
      const storage = data.storage;
      Module['catarenaStorage'] = {
        stats: storage,
        // Resolves once every write asked for so far is in IndexedDB (true) or failed (false).
        saved: () => (storage.copying || storage.again)
          ? new Promise((resolve) => storage.waiters.push(resolve)) : Promise.resolve(true),
      };
      addOnPreRun(data.beforeMain);
      // Mobile browsers may discard a page after this without another word.
      window.addEventListener('pagehide', () => data.copy());
      window.addEventListener('pageshow', (event) => { if (event.persisted && data.gone) location.reload(); });
    },

    // Before main: wait for this tab's turn on the saved game, then read it back. A run
    // dependency holds main meanwhile; nothing blocks.
    beforeMain: function () {
      const data = catarenaData;
      addRunDependency('catarena-data');
      data.holdTheTab(() => {
        const start = performance.now();
        data.readBack(() => {
          data.storage.readMs = performance.now() - start;
          removeRunDependency('catarena-data');
        });
      });
    },

    // ---- one tab at a time: a second tab on the same saved game would overwrite the first's
    holdTheTab: function (then) {
      const data = catarenaData;
      const name = 'catarena ' + data.folder;
      const locks = typeof navigator == 'object' ? navigator.locks : null;
      if (!locks || typeof locks.request != 'function') return data.holdByChannel(name, then);
      // The lock is held for the page's life: the promise never settles.
      const hold = () => { data.elsewhere(false); then(); return new Promise(() => {}); };
      const alone = (error) => {
        console.warn('page: cannot ask which tab runs the game (' + error + '); running here');
        then();
      };
      try {
        locks.request(name, { ifAvailable: true }, (lock) => {
          if (lock) return hold();
          data.elsewhere(true);
          locks.request(name, hold); // granted once the other tab has closed
          return undefined;
        }).catch(alone);
      } catch (error) {
        alone(error);
      }
    },

    // Without Web Locks: a tab that starts asks on a channel whether another runs the game;
    // the one running (or the first of two asking at once) answers, and says when it goes.
    holdByChannel: function (name, then) {
      const data = catarenaData;
      if (typeof BroadcastChannel != 'function') {
        console.warn('page: this browser cannot tell the game\'s other tabs (no navigator.locks, no ' +
          'BroadcastChannel); a second tab would share the saved game');
        return then();
      }
      const channel = new BroadcastChannel(name);
      const me = Math.random();
      let state = 'asking', timer = 0;
      const ask = () => {
        state = 'asking';
        channel.postMessage({ who: me });
        timer = setTimeout(() => {
          if (state != 'asking') return;
          state = 'holding';
          data.elsewhere(false);
          then();
        }, 500);
      };
      channel.onmessage = (event) => {
        const m = event.data || {};
        if (typeof m.who == 'number') {
          if (state == 'holding' || (state == 'asking' && me < m.who)) channel.postMessage({ here: me });
        } else if (typeof m.here == 'number' && state == 'asking') {
          clearTimeout(timer);
          state = 'waiting';
          data.elsewhere(true);
        } else if (typeof m.gone == 'number' && state == 'waiting') {
          ask();
        }
      };
      window.addEventListener('pagehide', () => {
        if (state != 'holding') return;
        channel.postMessage({ gone: me });
        state = 'gone';
        data.gone = true; // back from the browser's cache, the page starts afresh
      });
      ask();
    },

    // The card over the page while another tab has the game.
    elsewhere: function (show) {
      let card = document.getElementById('catarena-elsewhere');
      if (!show) {
        if (card) {
          card.remove();
          console.info('page: the other tab closed; the game starts here');
        }
        return;
      }
      if (card) return;
      card = document.createElement('div');
      card.id = 'catarena-elsewhere';
      card.setAttribute('role', 'alert');
      card.style.cssText = 'position:fixed;inset:0;z-index:10;display:flex;align-items:center;' +
        'justify-content:center;padding:24px;box-sizing:border-box;background:#2b2f4a;color:#fff;' +
        'font:18px/1.4 system-ui,sans-serif;text-align:center';
      card.textContent = 'catarena is already running in another tab. Close that tab and the game starts here.';
      document.body.appendChild(card);
      console.info('page: the game runs in another tab; this one waits until that tab closes');
    },

    // ---- the data folder
    // Reads every record of the folder's database (IDBFS's layout: database "/data", store
    // FILE_DATA, one record per path: { timestamp: Date, mode, contents: Uint8Array for a file }).
    // A record that cannot be a file or folder is moved aside, in the same transaction, to
    // "<path>.corrupt-<n>" holding what it held (a database with its -wal and -shm, as the
    // desktop moves a corrupt file); a file whose bytes are there but whose time or mode is
    // not is kept and its record repaired. If the database cannot be read at all, nothing is
    // ever copied back: the saved game stays as it is and this visit plays in memory.
    readBack: function (done) {
      const data = catarenaData;
      const storage = data.storage;
      try { FS.mkdir(data.folder); } catch (e) { /* already there */ }
      try {
        FS.mount(IDBFS, {}, data.folder);
      } catch (error) {
        console.warn('storage: no IndexedDB (' + error + '); progress lasts until the tab closes');
        return done();
      }
      storage.mounted = true;
      if (typeof indexedDB == 'undefined') {
        console.warn('storage: no IndexedDB in this browser; progress lasts until the tab closes');
        return done();
      }
      const cannotRead = (error) => {
        console.warn('storage: cannot read the saved game from IndexedDB (' + error + '); it is left as it ' +
          'is and nothing of this visit is saved');
        data.report = 'The saved game could not be read; progress is not saved this time';
        done();
      };
      let request;
      try {
        request = indexedDB.open(data.folder, IDBFS.DB_VERSION);
      } catch (error) {
        return cannotRead(error);
      }
      request.onupgradeneeded = (event) => {
        // A first visit: the same database IDBFS makes.
        const db = event.target.result;
        const store = db.objectStoreNames.contains(IDBFS.DB_STORE_NAME)
          ? event.target.transaction.objectStore(IDBFS.DB_STORE_NAME) : db.createObjectStore(IDBFS.DB_STORE_NAME);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      request.onerror = (event) => { event.preventDefault(); cannotRead(request.error); };
      request.onsuccess = () => {
        const db = request.result;
        let failed = null;
        const moved = [];
        let tx;
        try {
          tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        } catch (error) {
          db.close();
          return cannotRead(error);
        }
        const store = tx.objectStore(IDBFS.DB_STORE_NAME);
        const records = new Map();
        const cursor = store.openCursor();
        cursor.onsuccess = () => {
          const c = cursor.result;
          if (c) {
            records.set(c.primaryKey, c.value);
            c.continue();
            return;
          }
          try {
            data.restore(records, store, moved);
          } catch (error) {
            failed = error;
            tx.abort();
          }
        };
        tx.onabort = () => {
          db.close();
          // Whatever was restored stays in memory; none of it goes back over the saved game.
          cannotRead(failed || tx.error);
        };
        tx.oncomplete = () => {
          db.close();
          storage.writable = true;
          if (moved.length) {
            console.warn('storage: ' + moved.join('; '));
            data.report = 'Part of the saved game was damaged and has been set aside';
          }
          done();
        };
      };
    },

    // Puts the records that can be read into the folder; moves the others aside (see readBack).
    restore: function (records, store, moved) {
      const data = catarenaData;
      const now = new Date();
      const prefix = data.folder + '/';
      const bytesOf = (value) => {
        if (!value || typeof value != 'object' || Array.isArray(value)) return null;
        const c = value.contents;
        if (c instanceof Uint8Array) return c;
        if (ArrayBuffer.isView(c)) return new Uint8Array(c.buffer, c.byteOffset, c.byteLength);
        if (c instanceof ArrayBuffer) return new Uint8Array(c);
        return null;
      };
      const isFolder = (value) => value && typeof value == 'object' && !Array.isArray(value) &&
        typeof value.mode == 'number' && FS.isDir(value.mode) && value.contents === undefined;
      const validTime = (t) => t instanceof Date && !isNaN(t.getTime());
      const paths = [...records.keys()].filter((k) => typeof k == 'string' && k.startsWith(prefix)).sort();
      const unreadable = new Set(paths.filter((p) => !bytesOf(records.get(p)) && !isFolder(records.get(p))));
      // A damaged database takes its journal and shared memory with it: a WAL left beside a
      // fresh database would be replayed into it.
      const damaged = new Set(unreadable);
      for (const p of unreadable) {
        for (const side of ['-wal', '-shm']) if (records.has(p + side)) damaged.add(p + side);
      }
      // "<path>.corrupt-<n>", the first n free; a damaged database's sidecars follow it.
      const chosen = new Set();
      const free = (p) => !records.has(p) && !FS.analyzePath(p).exists && !chosen.has(p);
      const asides = new Map();
      for (const p of paths) {
        if (!damaged.has(p) || asides.has(p)) continue;
        let n = 1;
        while (!free(p + '.corrupt-' + n) || !free(p + '.corrupt-' + n + '-wal')) n++;
        const to = p + '.corrupt-' + n;
        for (const [from, aside] of [[p, to], [p + '-wal', to + '-wal'], [p + '-shm', to + '-shm']]) {
          if (!damaged.has(from) || asides.has(from)) continue;
          asides.set(from, aside);
          chosen.add(aside);
        }
      }
      const parentOf = (p) => p.slice(0, p.lastIndexOf('/'));
      const put = (p, bytes, mode, time) => {
        FS.mkdirTree(parentOf(p));
        FS.writeFile(p, bytes, { canOwn: true });
        if (typeof mode == 'number' && FS.isFile(mode)) FS.chmod(p, mode);
        FS.utime(p, time.getTime(), time.getTime());
      };
      for (const p of paths) {
        const value = records.get(p);
        if (damaged.has(p)) {
          const to = asides.get(p);
          const bytes = bytesOf(value) || new TextEncoder().encode(data.describe(value));
          put(to, bytes, undefined, now);
          store.put({ timestamp: now, mode: FS.stat(to).mode, contents: bytes }, to);
          store.delete(p);
          moved.push(p + (unreadable.has(p) ? ' could not be read' : ' goes with its database') + '; moved it to ' + to);
          continue;
        }
        if (isFolder(value)) {
          const time = validTime(value.timestamp) ? value.timestamp : now;
          FS.mkdirTree(p, value.mode);
          FS.utime(p, time.getTime(), time.getTime());
          if (time !== value.timestamp) store.put({ timestamp: time, mode: value.mode }, p);
          continue;
        }
        const bytes = bytesOf(value);
        const time = validTime(value.timestamp) ? value.timestamp : now;
        put(p, bytes, value.mode, time);
        const mode = FS.stat(p).mode;
        if (time !== value.timestamp || mode !== value.mode || !(value.contents instanceof Uint8Array)) {
          store.put({ timestamp: time, mode: mode, contents: bytes }, p);
          console.warn('storage: ' + p + ' had no valid time or mode; kept its ' + bytes.length + ' bytes and ' +
            'repaired its record');
        }
      }
    },

    // A record that is not a file, as text for the copy set aside.
    describe: function (value) {
      try {
        return JSON.stringify(value, (key, v) => (ArrayBuffer.isView(v) ? Array.from(v) : v)) + '\n';
      } catch (error) {
        return String(value) + '\n';
      }
    },

    // Copies the folder to IndexedDB: one copy in flight, at most one more queued, which
    // takes every write made while the first ran.
    copy: function () {
      const storage = catarenaData.storage;
      if (!storage.mounted || !storage.writable) return;
      if (storage.copying) {
        storage.again = true;
        return;
      }
      storage.copying = true;
      const start = performance.now();
      const finished = (error) => {
        storage.copying = false;
        storage.copies++;
        storage.durations.push(performance.now() - start);
        if (storage.durations.length > 100) storage.durations.shift();
        if (error && storage.failures++ === 0)
          console.warn('storage: cannot save to IndexedDB (' + error + '); progress lasts until the tab closes');
        if (storage.again) {
          storage.again = false;
          catarenaData.copy();
          return;
        }
        for (const resolve of storage.waiters.splice(0)) resolve(!error);
      };
      try {
        FS.syncfs(false, finished);
      } catch (error) {
        finished(error);
      }
    },
  },

  catarena_storage_copy__deps: ['$catarenaData'],
  catarena_storage_copy: function () {
    const storage = catarenaData.storage;
    if (!storage.mounted || !storage.writable) return;
    if (storage.copying || storage.again) {
      storage.again = true;
      return;
    }
    // In a task of its own: the copy's first part (listing the folder) is synchronous, and
    // the frame or start step that asked should not carry it. Until then the copy counts
    // as queued (`saved` waits for it).
    storage.again = true;
    setTimeout(() => {
      if (storage.copying) return; // a copy began meanwhile: it copies again when done
      storage.again = false;
      catarenaData.copy();
    }, 0);
  },

  catarena_storage_report__deps: ['$catarenaData'],
  catarena_storage_report: function (out, size) {
    const text = catarenaData.report;
    catarenaData.report = '';
    return text ? stringToUTF8(text, out, size) : 0;
  },
});
