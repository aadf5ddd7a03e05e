// The saved game in the page, as a phone meets it: a reward confirmed and the page reloaded
// while its coins still count up on screen, and a settings WAL in IndexedDB damaged beside
// the saved game. Coins are earned by tapping the shop's buttons; the balance is read from
// the test hook (the store's own value, which the page shows only in the shop).
import { check, openPage, waitFor as poll, within } from "./harness.mjs";

const kFirstFrameMs = 60000;
const kPhone = {
  viewport: { width: 915, height: 412, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true },
  userAgent: "Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124 Mobile Safari/537.36",
};

const state = (page) => page.evaluate(() => window.catarenaTest.state());

const waitFor = async (what, timeout, probe) => (await poll(what, timeout, probe,
  { interval: 50, accept: (last) => last.done, show: (last) => JSON.stringify(last && last.value) })).value;

// The page's first frame and its test hook.
async function whenStarted(page, log) {
  try {
    await page.waitForFunction(() => document.getElementById("loading")?.classList.contains("hidden"),
      { timeout: kFirstFrameMs, polling: 100 });
    await page.waitForFunction(() => window.catarenaTest && typeof window.catarenaTest.state === "function",
      { timeout: 15000, polling: 100 });
  } catch {
    throw new Error(`the page did not start (${log.errors.join(" | ")})`);
  }
}

async function openGame(ctx) {
  const { page, log } = await openPage(ctx.browser, { emulate: kPhone });
  await page.goto(`${ctx.url}index.html?seed=5&test=1`, { waitUntil: "load" });
  await page.bringToFront();
  await whenStarted(page, log);
  return { page, log };
}

// A finger on the middle of a button once the game draws it.
async function tap(page, name) {
  const button = await waitFor(`the button ${name}`, 20000, async () => {
    const found = (await page.evaluate(() => window.catarenaTest.buttons())).find((b) => b.name === name);
    return { done: !!found, value: found };
  });
  await page.touchscreen.tap(button.x + button.width / 2, button.y + button.height / 2);
}

// Every IndexedDB record the page keeps, changed by `edit(records)` from a page of the same
// origin that does not run the game. Records are { key, value } of IDBFS's file entries.
async function editIndexedDb(ctx, edit) {
  const { page } = await openPage(ctx.browser);
  await page.goto(`${ctx.url}favicon.ico`);
  const result = await within("the saved game's IndexedDB records to be changed", 30000, page.evaluate(async (source) => {
    const req = (r) => new Promise((ok, ko) => { r.onsuccess = () => ok(r.result); r.onerror = () => ko(r.error); });
    const out = [];
    for (const info of await indexedDB.databases()) {
      const db = await req(indexedDB.open(info.name));
      for (const name of db.objectStoreNames) {
        const tx = db.transaction(name, "readwrite");
        const os = tx.objectStore(name);
        const keys = await req(os.getAllKeys());
        const records = [];
        for (const key of keys) records.push({ key, value: await req(os.get(key)) });
        const changes = (0, eval)(source)(records);
        for (const { key, value } of changes) await req(value === null ? os.delete(key) : os.put(value, key));
        out.push(...records.map((r) => r.key));
        await new Promise((ok, ko) => { tx.oncomplete = ok; tx.onerror = tx.onabort = () => ko(tx.error); });
      }
      db.close();
    }
    return out;
  }, edit.toString()));
  await page.close();
  return result;
}

// Taps a reward in the shop; resolves with the balance before it once the store holds more.
async function confirmReward(page) {
  const before = (await state(page)).coins;
  await tap(page, "BtnShop");
  await tap(page, "MoreCoinButton");
  await tap(page, "BtnConfirm");
  await waitFor("the reward to reach the store", 10000, async () => {
    const coins = (await state(page)).coins;
    return { done: coins > before, value: coins };
  });
  return before;
}

export const tests = [
  {
    name: "saved_game.reload_during_the_reward_count_up_keeps_the_whole_grant",
    async run(ctx) {
      const { page, log } = await openGame(ctx);
      const before = await confirmReward(page);
      // The moment the store first holds more, the count-up has at most begun; its copy to
      // IndexedDB is waited for, then the page reloads as a player's would.
      await page.evaluate(() => Module.catarenaStorage.saved());
      const stored = (await state(page)).coins;
      await page.reload({ waitUntil: "load" });
      await whenStarted(page, log);
      const after = (await state(page)).coins;
      ctx.note(`balance ${before} -> ${stored} at the reload -> ${after} after it`);
      check(after - before >= 10 && after - before <= 19,
        `after the reload the balance is ${after}, ${after - before} above the ${before} before the reward (want 10 to 19)`);
      ctx.shared.savedGameCoins = after;
      await page.close();
    },
  },
  {
    name: "saved_game.a_damaged_wal_beside_it_loses_nothing",
    async run(ctx) {
      // Progress of this visit: a reward, copied to IndexedDB, the page then closed.
      const { page } = await openGame(ctx);
      const before = await confirmReward(page);
      await page.evaluate(() => Module.catarenaStorage.saved());
      const balance = (await state(page)).coins;
      await page.close();

      // A torn settings WAL in IndexedDB (40 bytes: less than its header and one frame), put
      // in place of the one the page keeps, or beside the settings file if it keeps none.
      let hadWal = false;
      const keys = await editIndexedDb(ctx, (records) => {
        const junk = new Uint8Array(40).map((_, i) => (i * 151 + 17) & 255);
        const db = records.find((r) => /\/settings\.db$/.test(r.key));
        const wal = records.find((r) => /\/settings\.db-wal$/.test(r.key));
        if (wal) return [{ key: wal.key, value: { ...wal.value, contents: junk } }];
        if (!db) return [];
        return [{ key: db.key + "-wal", value: { ...db.value, contents: junk } }];
      });
      hadWal = keys.some((k) => /settings\.db-wal$/.test(k));
      check(keys.some((k) => /\/settings\.db$/.test(k)), `no settings file in IndexedDB: ${JSON.stringify(keys)}`);

      const { page: again, log } = await openGame(ctx);
      const s = await state(again);
      ctx.note(`balance ${before} -> ${balance}; ${hadWal ? "the page's own WAL" : "a WAL put beside it"} torn; ${s.coins} after`);
      check(s.coins === balance, `a torn WAL beside the saved game: the balance went from ${balance} to ${s.coins}`);
      // The page copied its folder as it opened the store: nothing of the old WAL lies beside
      // the settings file any more.
      await again.evaluate(() => Module.catarenaStorage.saved());
      await again.close();
      const left = await editIndexedDb(ctx, () => []);
      check(!left.some((k) => /settings\.db-(wal|journal)$/.test(k)),
        `a journal stays beside the saved game in IndexedDB: ${JSON.stringify(left)}`);
      check(!log.errors.length, `console errors: ${log.errors.join(" | ")}`);
    },
  },
];
