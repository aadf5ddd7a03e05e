// The page as a phone's browser holds it: back that leaves once the game quit, the store
// link, a saved game with damaged records, a second tab on the same saved game, and the
// page's reasons to pause (covered upright, hidden behind another tab) heard once.
// The page is driven as a person would (clicks and touches on what the screen shows, the
// browser's back, tabs, turning the phone); the test hook only reads what the page shows.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";

import { check, openPage, waitFor as poll, within } from "./harness.mjs";

const kFirstFrameMs = 60000;
const kQuitToast = "Press back again to quit";
const kNoStoreToast = "Could not open the store page";

const state = (page) => page.evaluate(() => window.catarenaTest.state());
const shown = (page) => page.evaluate(() => document.getElementById("loading")?.classList.contains("hidden"));

const waitFor = (what, timeout, probe) =>
  poll(what, timeout, probe, { accept: (last) => last && last.ok !== false, show: (last) => JSON.stringify(last) });
const waitForState = (page, predicate, timeout, what) =>
  waitFor(what, timeout, async () => { const s = await state(page); return predicate(s) ? s : { ok: false, s }; });

// Opens the game and waits for its first frame and the hook.
async function openGame(ctx, query, options = {}) {
  const { page, log } = await openPage(ctx.browser, options);
  if (options.prepare) await options.prepare(page);
  await page.goto(`${ctx.url}index.html?${query}`, { waitUntil: "load" });
  await page.bringToFront();
  await waitForFirstFrame(page, log);
  return { page, log };
}
async function waitForFirstFrame(page, log) {
  try {
    await page.waitForFunction(() => document.getElementById("loading")?.classList.contains("hidden") &&
      window.catarenaTest && typeof window.catarenaTest.state === "function", { timeout: kFirstFrameMs, polling: 100 });
  } catch {
    throw new Error(`no first frame in ${kFirstFrameMs / 1000} s (${log.errors.join(" | ")})`);
  }
}

// A press where the screen shows the button (its rectangle as the last frame drew it).
async function press(page, name) {
  const s = await waitForState(page, () => true, 1000, "the hook");
  const rects = await page.evaluate(() => window.catarenaTest.buttons());
  const r = rects.find((b) => b.name === name);
  check(r, `no ${name} on the screen (${rects.map((b) => b.name).join(", ")}; scene ${s.scene})`);
  const x = r.x + r.width / 2, y = r.y + r.height / 2;
  if (page.viewport()?.hasTouch) await page.touchscreen.tap(x, y);
  else await page.mouse.click(x, y);
}

// A point of the screen on no button (a touch there presses nothing).
async function emptySpot(page) {
  const rects = await page.evaluate(() => window.catarenaTest.buttons());
  const { width, height } = page.viewport();
  for (let y = height * 0.3; y < height * 0.8; y += 20) {
    for (let x = width * 0.1; x < width * 0.9; x += 20) {
      if (!rects.some((r) => x >= r.x - 10 && x <= r.x + r.width + 10 && y >= r.y - 10 && y <= r.y + r.height + 10))
        return { x, y };
    }
  }
  throw new Error("no spot of the screen without a button");
}

// The browser's back button: the entry before the current one in the tab's history.
async function back(page) {
  const cdp = await page.createCDPSession();
  try {
    const { currentIndex, entries } = await cdp.send("Page.getNavigationHistory");
    check(currentIndex > 0, "nothing to go back to");
    await cdp.send("Page.navigateToHistoryEntry", { entryId: entries[currentIndex - 1].id });
  } finally {
    await cdp.detach().catch(() => {});
  }
}

// Runs `fn(arg)` in a page of the game's origin that does not run the game (its IndexedDB).
async function inOrigin(ctx, fn, arg) {
  const { page } = await openPage(ctx.browser);
  try {
    await page.goto(`${ctx.url}favicon.ico`);
    // A page of the game still holding the database would keep a delete waiting.
    return await within("the saved game's IndexedDB to be read or changed", 30000,
      page.evaluate(`(${kIdb})();(${fn})(${JSON.stringify(arg)})`));
  } finally {
    await page.close();
  }
}
// IndexedDB as the page's data folder keeps it (IDBFS: database "/data", store FILE_DATA,
// one record per path), for the functions inOrigin runs.
const kIdb = `function () {
  const req = (r) => new Promise((ok, ko) => { r.onsuccess = () => ok(r.result); r.onerror = () => ko(r.error); });
  window.idb = {
    req,
    async reset() {
      await req(indexedDB.deleteDatabase("/data"));
    },
    async open() {
      const r = indexedDB.open("/data", 21);
      r.onupgradeneeded = () => r.result.createObjectStore("FILE_DATA").createIndex("timestamp", "timestamp", { unique: false });
      return req(r);
    },
    async plant(records) {
      const db = await idb.open();
      const tx = db.transaction("FILE_DATA", "readwrite");
      for (const [key, value] of records) tx.objectStore("FILE_DATA").put(value, key);
      await new Promise((ok, ko) => { tx.oncomplete = ok; tx.onerror = tx.onabort = () => ko(tx.error); });
      db.close();
    },
    async all() {
      const db = await idb.open();
      const store = db.transaction("FILE_DATA").objectStore("FILE_DATA");
      const keys = await req(store.getAllKeys()), values = await req(store.getAll());
      db.close();
      return keys.map((k, i) => [k, values[i]]);
    },
  };
}`;

// A saved game as the desktop and the page store it (platform/store.cpp's table), with
// `coins` under "key_coin", as the bytes of its file.
function savedGame(coins) {
  const dir = mkdtempSync(path.join(os.tmpdir(), "catarena-saved-"));
  try {
    const file = path.join(dir, "settings.db");
    const r = spawnSync("python3", ["-c", `import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript("CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER, sval TEXT) WITHOUT ROWID; PRAGMA user_version=1;")
db.execute("INSERT INTO kv VALUES('key_coin', 0, ?, NULL)", (int(sys.argv[2]),))
db.commit()
db.close()`, file, String(coins)], { encoding: "utf8" });
    check(r.status === 0, `python3 could not write a saved game: ${r.stderr}`);
    return Array.from(readFileSync(file));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Plants records (path -> a description the origin page turns into the record) after
// clearing the folder's database.
function plant(ctx, records) {
  return inOrigin(ctx, async (list) => {
    const value = (d) => {
      if (d.raw !== undefined) return d.raw;
      const v = {};
      if (!d.noTime) v.timestamp = new Date();
      v.mode = d.mode === undefined ? 33206 : d.mode;
      if (d.bytes) v.contents = new Uint8Array(d.bytes);
      return v;
    };
    await idb.reset();
    await idb.plant(list.map(([key, d]) => [key, value(d)]));
  }, records);
}

// Every record of the folder's database: its path, whether it is well formed (a folder or a
// file IDBFS can read), and a file's bytes.
function records(ctx) {
  return inOrigin(ctx, async () => (await idb.all()).map(([key, v]) => {
    const file = v && typeof v === "object" && v.contents instanceof Uint8Array;
    const wellFormed = !!v && typeof v === "object" && v.timestamp instanceof Date &&
      typeof v.mode === "number" && (file ? (v.mode & 0o170000) === 0o100000 : (v.mode & 0o170000) === 0o040000);
    return { key, wellFormed, bytes: file ? Array.from(v.contents) : null };
  }));
}

// The state once the first toast of the page has shown (or none did in `ms`).
async function firstToasts(page, ms) {
  try {
    return (await waitForState(page, (s) => s.toasts.length > 0, ms, "a toast")).toasts;
  } catch {
    return [];
  }
}

// Two tabs of one browser on the same saved game: the second says so, runs nothing, and
// starts by itself on what the first saved once the first closes.
async function secondTab(ctx, prepare) {
  await plant(ctx, []); // a first visit: the guide shows at the first PLAY
  const first = await openGame(ctx, "seed=1&test=1", { emulate: kDesktop, prepare });
  await waitForState(first.page, (s) => s.scene === "lobby", 20000, "the lobby");

  const { page: second, log } = await openPage(ctx.browser, { emulate: kDesktop });
  if (prepare) await prepare(second);
  await second.goto(`${ctx.url}index.html?seed=2&test=1`, { waitUntil: "load" });
  await second.bringToFront();
  const card = () => second.evaluate(() => document.getElementById("catarena-elsewhere")?.textContent || "");
  const said = await waitFor("the second tab to say the game runs elsewhere", kFirstFrameMs,
    async () => { const t = await card(); return t ? { text: t } : { ok: false }; });
  check(/already running in another tab/.test(said.text), `the second tab says "${said.text}"`);
  ctx.note(`second tab: "${said.text}"`);

  // Meanwhile the first tab plays on and saves: PLAY, then the guide's button.
  await first.page.bringToFront();
  await press(first.page, "BtnStart");
  await waitForState(first.page, (s) => s.scene === "guide", 10000, "the guide in the first tab");
  await press(first.page, "BtnCloseGuide");
  await waitForState(first.page, (s) => s.scene !== "guide", 10000, "the guide to close");
  await first.page.evaluate(() => Module.catarenaStorage.saved());
  check(!(await shown(second)) && !(await second.evaluate(() => !!window.catarenaTest)),
    "the second tab runs a copy of the game while the first has it");

  // The first tab closes: the second starts by itself, on what the first saved.
  await first.page.close();
  await second.bringToFront();
  await waitForFirstFrame(second, log);
  check(!(await card()), "the card stays after the game started");
  await waitForState(second, (s) => s.scene === "lobby" && !s.paused, 20000, "the lobby in the second tab");
  await press(second, "BtnStart");
  const s = await waitForState(second, (t) => t.scene !== "lobby", 10000, "PLAY in the second tab");
  check(s.scene !== "guide", "the second tab shows the guide the first tab had closed (it read a stale saved game)");
  ctx.note(`second tab after the first closed: PLAY goes to ${s.scene}`);
  await second.close();
}

const phone = (width, height) => ({
  viewport: { width, height, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true, isLandscape: width > height },
  userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36",
});
const kDesktop = { viewport: { width: 960, height: 540 } };

export const tests = [
  {
    name: "page.back_leaves_after_the_confirmed_quit",
    async run(ctx) {
      // The tab came from another page (about:blank), as a link opens the game.
      const { page, log } = await openGame(ctx, "seed=1&test=1", { emulate: phone(915, 412) });
      await waitForState(page, (s) => s.scene === "lobby", 20000, "the lobby");
      const game = page.url();
      const spot = await emptySpot(page);
      await page.touchscreen.tap(spot.x, spot.y); // the player has touched the page (not a button)
      await back(page);
      const s1 = await waitForState(page, (s) => s.toasts.includes(kQuitToast), 10000, `"${kQuitToast}"`);
      check(page.url() === game, `one back left the page for ${page.url()}`);
      ctx.note(`first back: "${kQuitToast}" at frame ${s1.frame}`);
      await back(page);
      try {
        await waitFor("the page to leave", 10000, async () => ({ ok: page.url() !== game, url: page.url() }));
      } catch {
        throw new Error(`after the confirmed quit the tab is still on the game (${page.url()}); ` +
          `log: ${log.lines.filter((l) => /quit/i.test(l)).join(" | ")}`);
      }
      check(page.url() === "about:blank", `the quit went to ${page.url()}, not the page before the game`);
      ctx.note(`second back: the tab went back to ${page.url()}`);
      await page.close();
    },
  },
  {
    name: "page.rate_opens_the_store_page_and_says_nothing_else",
    async run(ctx) {
      const { page, log } = await openGame(ctx, "seed=1&test=1", { emulate: kDesktop });
      await waitForState(page, (s) => s.scene === "lobby", 20000, "the lobby");
      const opened = ctx.browser.waitForTarget((t) => /store\/apps\/details\?id=/.test(t.url()), { timeout: 15000 });
      await press(page, "BtnRate");
      const target = await opened.catch(() => null);
      check(target, "RATE opened no tab with the store page");
      // A failure toast would show in the frame that opened the tab; the store tab may have
      // come in front, so the game's tab is looked at again once it is back.
      const s1 = await state(page);
      check(!s1.toasts.includes(kNoStoreToast), `the store tab opened and the page says "${kNoStoreToast}"`);
      const other = await target.page().catch(() => null);
      if (other) await other.close().catch(() => {});
      await page.bringToFront();
      const s2 = await waitForState(page, (t) => t.frame >= s1.frame + 20, 20000, "frames after the store tab closed");
      check(!s2.toasts.includes(kNoStoreToast), `the page says "${kNoStoreToast}" after opening the store tab`);
      ctx.note(`store tab ${target.url()}; toasts ${JSON.stringify(s2.toasts)}`);
      check(log.errors.length === 0, `console errors: ${log.errors.join(" | ")}`);
      await page.close();
    },
  },
  {
    name: "storage.malformed_records_are_set_aside_and_the_saved_game_loads",
    async run(ctx) {
      // An intact saved game of 777 coins beside records IDBFS cannot read.
      const game = savedGame(777);
      const hello = Array.from(Buffer.from("kept bytes"));
      const cases = [
        // path, record, what becomes of it
        ["/data/no-contents", { mode: 33206 }, "aside"],
        ["/data/an-array", { raw: [1, 2, 3] }, "aside"],
        ["/data/a-number", { raw: 42 }, "aside"],
        ["/data/mode-zero", { mode: 0, bytes: hello }, "kept"],
        ["/data/no-timestamp", { noTime: true, bytes: hello }, "kept"],
      ];
      await plant(ctx, [["/data/settings.db", { bytes: game }], ...cases.map(([key, record]) => [key, record])]);
      const { page, log } = await openGame(ctx, "seed=1&test=1", { emulate: kDesktop });
      const s = await state(page);
      const toasts = await firstToasts(page, 5000);
      ctx.note(`balance ${s.coins}; toast ${JSON.stringify(toasts)}`);
      check(s.coins === 777, `balance ${s.coins} beside malformed records (the saved game had 777)`);
      check(toasts.some((t) => /damaged/i.test(t)), `no toast says part of the saved game was damaged (${JSON.stringify(toasts)})`);
      const said = log.lines.filter((l) => /moved it to/.test(l));
      check(said.length > 0, "no log line says where the damaged records went");
      await page.evaluate(() => Module.catarenaStorage.saved());
      await page.close();

      // In IndexedDB: every record well formed, the damaged ones beside their old names.
      const after = new Map((await records(ctx)).map((r) => [r.key, r]));
      for (const r of after.values()) check(r.wellFormed, `${r.key} is still malformed after the page ran`);
      for (const [key, , fate] of cases) {
        if (fate === "aside") {
          check(!after.has(key) && after.has(key + ".corrupt-1"), `${key} was not moved to ${key}.corrupt-1 (${[...after.keys()].join(", ")})`);
        } else {
          check(after.has(key) && Buffer.from(after.get(key).bytes).toString() === "kept bytes", `${key}'s bytes were not kept`);
        }
      }
      // And the saved game is still the one it was: a reload reads 777 with nothing to say.
      const again = await openGame(ctx, "seed=1&test=1", { emulate: kDesktop });
      const s2 = await state(again.page);
      check(s2.coins === 777, `balance ${s2.coins} at the next visit`);
      check(!again.log.lines.some((l) => /moved it to|could not be read/.test(l)), "the next visit found damage again");
      await again.page.close();

      // A damaged database record takes its journal with it, kept byte for byte.
      const wal = Array.from({ length: 64 }, (_, i) => (i * 37) & 255);
      await plant(ctx, [["/data/settings.db", { mode: 33206 }], ["/data/settings.db-wal", { bytes: wal }]]);
      const third = await openGame(ctx, "seed=1&test=1", { emulate: kDesktop });
      const s3 = await state(third.page);
      await third.page.evaluate(() => Module.catarenaStorage.saved());
      await third.page.close();
      const moved = new Map((await records(ctx)).map((r) => [r.key, r]));
      check(s3.coins === 0, `balance ${s3.coins} from a database record with no bytes`);
      check(moved.has("/data/settings.db.corrupt-1"), "the damaged database was not moved aside");
      check(moved.has("/data/settings.db.corrupt-1-wal") &&
        JSON.stringify(moved.get("/data/settings.db.corrupt-1-wal").bytes) === JSON.stringify(wal),
      "its WAL did not go with it, byte for byte");
      ctx.note(`database record with no bytes: ${[...moved.keys()].join(", ")}`);
    },
  },
  ...[
    { name: "page.a_second_tab_waits_for_the_first_to_close" },
    // A browser without Web Locks, or a page that is not a secure context (plain HTTP from a
    // network address): the tabs ask each other over a channel instead.
    { name: "page.a_second_tab_waits_without_web_locks", prepare: (p) => p.evaluateOnNewDocument(() => {
      Object.defineProperty(Navigator.prototype, "locks", { configurable: true, get: () => undefined });
    }) },
  ].map((variant) => ({
    name: variant.name,
    run: (ctx) => secondTab(ctx, variant.prepare),
  })),
  {
    name: "page.covered_then_hidden_pauses_once",
    async run(ctx) {
      const landscape = phone(915, 412), upright = phone(412, 915);
      const { page, log } = await openGame(ctx, "seed=2&test=1", { emulate: landscape });
      const s0 = await waitForState(page, (s) => s.scene === "lobby" && !s.paused, 20000, "the lobby");
      check(s0.notificationsAsked === 0, `${s0.notificationsAsked} notifications asked before any pause`);
      const visible = () => page.evaluate(() => document.visibilityState);

      await page.setViewport(upright.viewport); // turned upright: the page covers the game
      const covered = await waitForState(page, (s) => s.paused, 10000, "the pause when covered");
      check(covered.notificationsAsked === 4, `covered: ${covered.notificationsAsked} notifications asked, not 4`);

      const { page: other } = await openPage(ctx.browser); // another tab comes in front
      await other.goto(`${ctx.url}favicon.ico`);
      await other.bringToFront();
      await waitFor("the game's tab to be hidden", 10000, async () => ({ ok: (await visible()) === "hidden" }));
      const hidden = await state(page);
      check(hidden.paused && hidden.notificationsAsked === 4,
        `covered and hidden: paused ${hidden.paused}, ${hidden.notificationsAsked} notifications asked (a second pause)`);

      await page.bringToFront(); // shown again, still upright
      await waitFor("the game's tab to be visible", 10000, async () => ({ ok: (await visible()) === "visible" }));
      const showing = await state(page);
      check(showing.paused && showing.notificationsAsked === 4, `shown but covered: paused ${showing.paused}, ` +
        `${showing.notificationsAsked} notifications asked`);
      check(showing.frame === covered.frame && showing.gameTime === covered.gameTime,
        `the game ran while covered (frame ${covered.frame} -> ${showing.frame})`);
      await other.close();

      await page.setViewport(landscape.viewport); // turned back
      const running = await waitForState(page, (s) => !s.paused && s.frame > showing.frame + 5, 20000, "the game to run again");
      check(running.notificationsAsked === 0, `running again: ${running.notificationsAsked} notifications still asked`);
      ctx.note(`covered at frame ${covered.frame}, hidden, shown, uncovered: running at frame ${running.frame}`);
      check(log.errors.length === 0, `console errors: ${log.errors.join(" | ")}`);
      await page.close();
    },
  },
];
