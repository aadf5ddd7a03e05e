// The browser tests, in order (the reload test reads what the autopilot match stored).
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";

import { analysePngs, check, openPage, sleep, waitFor as poll, within } from "./harness.mjs";

const kFirstFrameMs = 60000;
// A whole match at the autopilot's pace: about a minute of game time, in frames of
// 1/20 s on a small canvas (SwiftShader draws every pixel on the CPU).
const kMatchMs = 600000;
const kMatchQuery = "fixed-dt=0.05";
const kMatchViewport = { viewport: { width: 480, height: 270 } };

// Opens index.html with the given query and waits for the first frame of the game
// (the page hides its loading screen then). With test=1 it also waits for the hook.
// options.emulate: a device to emulate; options.prepare(page): run before loading.
export async function openGame(ctx, query, options = {}) {
  if (/(^|&)test=1/.test(query)) needHook(ctx);
  const { page, log } = await openPage(ctx.browser, options);
  if (options.prepare) await options.prepare(page);
  await page.goto(`${ctx.url}index.html?${query}`, { waitUntil: "load" });
  await page.bringToFront(); // the tab in front is the visible one
  try {
    await page.waitForFunction(() => document.getElementById("loading")?.classList.contains("hidden"),
      { timeout: kFirstFrameMs, polling: 100 });
  } catch {
    const text = await page.evaluate(() => document.getElementById("message")?.textContent).catch(() => "");
    throw new Error(`no first frame in ${kFirstFrameMs / 1000} s (page says "${text}"; ${log.errors.join(" | ")})`);
  }
  if (/(^|&)test=1/.test(query)) await waitForHook(page, ctx);
  return { page, log };
}

const kNoHook = "the test hook window.catarenaTest (page parameter test=1)";
async function waitForHook(page, ctx) {
  try {
    await page.waitForFunction(() => window.catarenaTest && typeof window.catarenaTest.state === "function",
      { timeout: 15000, polling: 100 });
  } catch {
    ctx.shared.noHook = true;
    await page.close();
    throw new Error(kNoHook);
  }
}
// Tests after the first that found no hook say so at once.
function needHook(ctx) {
  if (ctx.shared.noHook) throw new Error(kNoHook);
}

export const state = (page) => page.evaluate(() => window.catarenaTest.state());

export const waitForState = (page, predicate, timeout, what) =>
  poll(what, timeout, () => state(page), { accept: predicate, show: (last) => `state ${JSON.stringify(last)}` });

// Resolves once the page has drawn `count` more animation frames (a span of the page's own
// frames, however slow they come), or throws after `timeout` ms.
export async function animationFrames(page, count, timeout = 30000) {
  const done = page.evaluate((n) => new Promise((resolve) => {
    let left = n;
    const tick = () => (--left <= 0 ? resolve() : requestAnimationFrame(tick));
    requestAnimationFrame(tick);
  }), count);
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`the page drew fewer than ${count} frames in ${timeout / 1000} s`)), timeout);
  });
  try {
    await Promise.race([done, late]);
  } finally {
    clearTimeout(timer);
  }
}

// The button of that name once the last frame drew it (catarenaTest.buttons()).
const waitForButton = (page, name, timeout) => poll(`the ${name} button to be drawn`, timeout, async () =>
  (await page.evaluate(() => window.catarenaTest.buttons())).find((b) => b.name === name));

// A mouse click where the last frame drew the button.
async function clickButton(page, name) {
  const b = await waitForButton(page, name, 20000);
  await page.mouse.click(b.x + b.width / 2, b.y + b.height / 2);
}

// Runs `analyse(data, width, height)` in the browser on a PNG screenshot's RGBA pixels.
function analysePng(browser, png, analyse) {
  return analysePngs(browser, [png], (images, source) => {
    const [image] = images;
    return (0, eval)(source)(image.data, image.width, image.height);
  }, analyse.toString());
}

// Distinct colours of a PNG screenshot (5 bits a channel).
function colourCount(browser, png) {
  return analysePng(browser, png, (d) => {
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4) seen.add(((d[i] >> 3) << 10) | ((d[i + 1] >> 3) << 5) | (d[i + 2] >> 3));
    return seen.size;
  });
}

// Pixels of two same-sized PNG screenshots that differ by more than a little in some channel.
async function changedPixels(browser, a, b) {
  const pixels = (png) => analysePng(browser, png, (d) => Array.from(d));
  const [da, db] = [await pixels(a), await pixels(b)];
  let changed = 0;
  for (let i = 0; i + 3 < Math.min(da.length, db.length); i += 4) {
    if (Math.abs(da[i] - db[i]) + Math.abs(da[i + 1] - db[i + 1]) + Math.abs(da[i + 2] - db[i + 2]) > 48) changed++;
  }
  return changed;
}

// The buttons the last frame drew (catarenaTest.buttons()) lie inside the screen and do
// not cover each other; answers their names.
async function buttonsFit(page, screen) {
  const rects = await page.evaluate(() => window.catarenaTest.buttons());
  check(rects.length >= 1, "no button drawn");
  for (const r of rects) {
    check(r.x >= 0 && r.y >= 0 && r.x + r.width <= screen.width + 1 && r.y + r.height <= screen.height + 1,
      `${r.name} is outside the screen: ${JSON.stringify(r)}`);
  }
  for (let i = 0; i < rects.length; i++) {
    for (let j = i + 1; j < rects.length; j++) {
      const a = rects[i], b = rects[j];
      const overlap = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
      check(!overlap, `${a.name} and ${b.name} overlap: ${JSON.stringify(a)} ${JSON.stringify(b)}`);
    }
  }
  return rects.map((r) => r.name).join(", ");
}

// From the lobby into a running match through the start and guide buttons.
async function startMatch(page) {
  await waitForState(page, (s) => s.scene === "lobby", 20000, "the lobby");
  if ((await state(page)).paused) { // a tab that came up behind another: bring it forward
    await page.bringToFront();
    await page.focus("#canvas").catch(() => {});
    await waitForState(page, (s) => !s.paused, 10000, "the page to run (paused)");
  }
  check(await page.evaluate(() => window.catarenaTest.click("BtnStart")), "click('BtnStart') found no active start button");
  const s = await waitForState(page, (s) => s.scene !== "lobby", 10000, "the start button to leave the lobby");
  if (s.scene === "guide") {
    await waitForButton(page, "BtnCloseGuide", 10000);
    check(await page.evaluate(() => window.catarenaTest.click("BtnCloseGuide")), "click('BtnCloseGuide') found no button");
  }
  // The one-second countdown is 30 frames at a fixed frame time of 1/30 s.
  return waitForState(page, (s) => s.scene === "playing" && s.player && s.player.onScreen, 60000, "a running match");
}

// A finger's drag: press, move in small steps, hold until `enough(samples)` or `holdMs`
// pass; samples the game's state while held.
async function touchDrag(page, from, to, holdMs, enough) {
  const samples = [];
  await page.touchscreen.touchStart(from.x, from.y);
  const steps = 12;
  for (let i = 1; i <= steps; i++) {
    await page.touchscreen.touchMove(from.x + ((to.x - from.x) * i) / steps, from.y + ((to.y - from.y) * i) / steps);
    await sleep(16);
  }
  const end = Date.now() + holdMs;
  while (Date.now() < end && !enough(samples)) {
    samples.push(await state(page));
    await sleep(50);
  }
  await page.touchscreen.touchEnd();
  return samples;
}

const phones = [
  { name: "landscape", width: 915, height: 412 },
];
// Held upright, the page covers the game with a "turn your phone" card and pauses it.
const portrait = { width: 412, height: 915 };
export const phoneAgent = "Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36";

export const tests = [
  {
    name: "page.loads_lobby_without_console_errors",
    async run(ctx) {
      const { page, log } = await openGame(ctx, "seed=1", { emulate: { viewport: { width: 1280, height: 720 } } });
      // The attract fight and the lobby's UI draw in over the first frames: looked at
      // until the picture has its colours, for up to 30 s.
      let png, colours = 0;
      const deadline = Date.now() + 30000;
      do {
        await animationFrames(page, 10);
        png = await page.screenshot({ type: "png" });
        colours = await colourCount(ctx.browser, png);
      } while (colours < 200 && Date.now() < deadline);
      mkdirSync(ctx.shots, { recursive: true });
      writeFileSync(path.join(ctx.shots, "web-lobby.png"), png);
      ctx.note(`${colours} colours`);
      check(colours >= 200, `the lobby screenshot has only ${colours} colours (a blank or flat canvas)`);
      check(log.errors.length === 0, `console errors: ${log.errors.join(" | ")}`);
      await page.close();
    },
  },
  {
    name: "phone.portrait_asks_to_turn_the_phone_and_pauses",
    async run(ctx) {
      const phone = (width, height) => ({
        viewport: { width, height, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true,
          isLandscape: width > height },
        userAgent: phoneAgent,
      });
      const { page } = await openGame(ctx, "seed=2&test=1", { emulate: phone(portrait.width, portrait.height) });
      const turnShown = () => page.evaluate(() => !document.getElementById("turn").classList.contains("hidden"));
      check(await turnShown(), "no \"turn your phone\" card in portrait");
      const a = await waitForState(page, (st) => st.paused, 10000, "the game to pause under the card");
      await animationFrames(page, 20); // the page's frames go on; the game's stand still
      const b = await state(page);
      check(b.paused && b.frame === a.frame, `portrait: paused ${b.paused}, frames ${a.frame} -> ${b.frame}`);
      await page.setViewport(phone(portrait.height, portrait.width).viewport);
      const c = await waitForState(page, (st) => !st.paused && st.frame > b.frame + 5, 20000,
        "the game running again in landscape");
      check(!(await turnShown()), "the card stays in landscape");
      ctx.note(`portrait: frame held at ${b.frame}; landscape: frame ${c.frame}`);
      await page.close();
    },
  },
  ...phones.map((phone) => ({
    name: `phone.${phone.name}_touch_drag_right_moves_cat_right`,
    async run(ctx) {
      const emulate = {
        viewport: { width: phone.width, height: phone.height, deviceScaleFactor: 2.625, isMobile: true,
          hasTouch: true, isLandscape: phone.width > phone.height },
        userAgent: phoneAgent,
      };
      // A fixed frame time: the cat runs a set way per frame, however slowly a busy
      // machine draws, so it is still on the platform when the finger comes.
      const { page, log } = await openGame(ctx, "seed=2&test=1&fixed-dt=0.033", { emulate });
      // The page fills the screen at the phone's pixel ratio and does not scroll.
      const fit = await page.evaluate(() => ({
        w: innerWidth, h: innerHeight, dpr: devicePixelRatio,
        sw: document.documentElement.scrollWidth, sh: document.documentElement.scrollHeight,
      }));
      check(fit.w === phone.width && fit.h === phone.height, `viewport ${fit.w}x${fit.h}`);
      check(fit.sw <= fit.w && fit.sh <= fit.h, `the page scrolls: ${fit.sw}x${fit.sh} in ${fit.w}x${fit.h}`);
      await waitForButton(page, "BtnStart", 20000); // the lobby's first frames have drawn
      ctx.note(`lobby: ${await buttonsFit(page, phone)}`);
      const s0 = await startMatch(page);
      const cw = s0.canvas.width, ch = s0.canvas.height;
      check(Math.abs(s0.canvas.dpr - 2.625) < 0.01, `canvas dpr ${s0.canvas.dpr}, not 2.625`);
      const cssFit = Math.abs(cw - phone.width) <= 1 && Math.abs(ch - phone.height) <= 1;
      const deviceFit = Math.abs(cw - phone.width * 2.625) <= 3 && Math.abs(ch - phone.height * 2.625) <= 3;
      check(cssFit || deviceFit, `canvas ${cw}x${ch} does not fill ${phone.width}x${phone.height} at 2.625`);
      await animationFrames(page, 3); // the camera has settled behind the cat
      const beforeState = await state(page);
      const before = beforeState.player;
      check(before.onScreen && before.x >= 0 && before.x <= phone.width && before.y >= 0 && before.y <= phone.height,
        `the cat is off screen before the drag: ${JSON.stringify(before)}`);
      const from = { x: phone.width * 0.4, y: phone.height * 0.6 };
      const to = { x: from.x + Math.min(200, phone.width * 0.3), y: from.y };
      // The camera follows the cat: its motion on screen is against the arena's centre
      // (state().arenaCentre) when the hook gives it.
      const rel = (st) => st.player.x - (st.arenaCentre ? st.arenaCentre.x : 0);
      const relBefore = rel(beforeState);
      // Held until the cat has gone 15 px right, for up to 20 s (a busy machine draws slowly).
      const samples = await touchDrag(page, from, to, 20000, (got) => got.some((st) => rel(st) - relBefore >= 15));
      const maxX = Math.max(...samples.map((st) => rel(st)));
      const dx = maxX - relBefore;
      ctx.note(`cat x against the arena ${relBefore.toFixed(0)} -> ${maxX.toFixed(0)} px`);
      check(dx >= 15, `a drag to the right moved the cat ${dx.toFixed(1)} px on screen (want >= 15 to the right)`);
      ctx.note(`match: ${await buttonsFit(page, phone)}`);
      check(log.errors.length === 0, `console errors: ${log.errors.join(" | ")}`);
      await page.close();
    },
  })),
  {
    name: "page.other_scripts_fonts_arrive_after_the_first_frame",
    async run(ctx) {
      // The first frame comes with the UI's font only; the other scripts' fonts (fonts/)
      // are held back here until the game has drawn their text as boxes once, then let
      // go: the same text must then find every glyph.
      let release;
      const released = new Promise((r) => { release = r; });
      const { page, log } = await openGame(ctx, "seed=1&test=1", {
        async prepare(p) {
          await p.setRequestInterception(true);
          p.on("request", async (req) => {
            if (/\/fonts\/[^/]+\.ttf$/.test(req.url())) await released;
            req.continue();
          });
        },
      });
      const samples = { latin: "Kitty Cat", thai: "แมวน้อย", arabic: "قطة", hindi: "बिल्ली", cjk: "小猫" };
      const missing = () => page.evaluate((s) => Object.fromEntries(Object.entries(s).map(([k, t]) =>
        [k, window.catarenaTest.missingGlyphs(t)])), samples);
      const before = await missing();
      check(before.latin === 0, `Latin text misses ${before.latin} glyphs with the page's own fonts`);
      check(before.thai > 0 && before.cjk > 0, `the other scripts were drawable before their fonts came: ${JSON.stringify(before)}`);
      release();
      const deadline = Date.now() + 30000;
      let after = before;
      while (Date.now() < deadline && !Object.values(after).every((n) => n === 0)) {
        await sleep(200);
        after = await missing();
      }
      ctx.note(`missing glyphs before the package ${JSON.stringify(before)}, after ${JSON.stringify(after)}`);
      for (const [k, n] of Object.entries(after)) check(n === 0, `${k} text "${samples[k]}" still misses ${n} glyphs`);
      check(log.errors.length === 0, `console errors: ${log.errors.join(" | ")}`);
      await page.close();
    },
  },
  {
    name: "autopilot.plays_a_whole_match",
    deadlineMs: kMatchMs + 120000, // it waits up to a whole match
    async run(ctx) {
      const { page, log } = await openGame(ctx, `autopilot=1&seed=5&test=1&${kMatchQuery}`, { emulate: kMatchViewport });
      const start = await state(page);
      ctx.shared.startCoins = start.coins;
      const s = await waitForState(page, (s) => s.matchesEnded >= 1 && s.lastMatch, kMatchMs, "the end of a match");
      const m = s.lastMatch;
      ctx.note(`result ${m.result} kills ${m.kills} coins ${m.coins} (game time ${s.gameTime.toFixed(1)} s, frame ${s.frame})`);
      check(m.result === "won" || m.result === "lost" || m.result === "win" || m.result === "loss",
        `lastMatch.result "${m.result}"`);
      check(Number.isInteger(m.kills) && m.kills >= 0 && m.kills <= 12, `lastMatch.kills ${m.kills}`);
      check(Number.isInteger(m.coins) && m.coins >= 2 * m.kills, `lastMatch.coins ${m.coins} for ${m.kills} kills`);
      // The stored balance takes the match's coins.
      const after = await waitForState(page, (t) => t.coins >= start.coins + m.coins, 10000, "the stored coins");
      ctx.shared.coins = after.coins;
      ctx.shared.earned = m.coins;
      // The store's write reaches IndexedDB in the background (docs/web.md, "Storage").
      check(await page.evaluate(() => window.Module.catarenaStorage.saved()), "the coins' copy to IndexedDB failed");
      check(log.errors.length === 0, `console errors: ${log.errors.join(" | ")}`);
      await page.close();
    },
  },
  {
    name: "storage.coins_survive_a_reload",
    async run(ctx) {
      needHook(ctx);
      if (ctx.shared.coins === undefined) throw new Error("needs the autopilot match before it (which failed)");
      if (ctx.shared.earned === 0) ctx.note("the match paid no coins; checks the balance anyway");
      const { page } = await openGame(ctx, "seed=1&test=1");
      const s = await waitForState(page, (st) => st.frame >= 2, 20000, "the game's first frames");
      ctx.note(`balance ${s.coins} after the reload (${ctx.shared.coins} before)`);
      if (s.coins === ctx.shared.startCoins && ctx.shared.earned > 0) {
        throw new Error(`persistent storage (IDBFS): the balance went back to ${s.coins}`);
      }
      check(s.coins === ctx.shared.coins, `balance ${s.coins} after the reload, ${ctx.shared.coins} before`);
      await page.close();
    },
  },
  {
    name: "storage.damaged_indexeddb_gives_default",
    async run(ctx) {
      // Damage every file the page stored, from a page of the same origin that does not run the game.
      const { page: other } = await openPage(ctx.browser);
      await other.goto(`${ctx.url}favicon.ico`);
      const damaged = await within("the saved game's IndexedDB records to be damaged", 30000, other.evaluate(async () => {
        const req = (r) => new Promise((ok, ko) => { r.onsuccess = () => ok(r.result); r.onerror = () => ko(r.error); });
        let count = 0;
        for (const info of await indexedDB.databases()) {
          const db = await req(indexedDB.open(info.name));
          for (const store of db.objectStoreNames) {
            const tx = db.transaction(store, "readwrite");
            const os = tx.objectStore(store);
            const keys = await req(os.getAllKeys());
            for (const key of keys) {
              const value = await req(os.get(key));
              if (value && value.contents && value.contents.length) {
                const junk = new Uint8Array(value.contents.length);
                for (let i = 0; i < junk.length; i++) junk[i] = (i * 151 + 17) & 255;
                value.contents = junk;
                await req(os.put(value, key));
                count++;
              }
            }
            await new Promise((ok, ko) => { tx.oncomplete = ok; tx.onerror = tx.onabort = () => ko(tx.error); });
          }
          db.close();
        }
        return count;
      }));
      await other.close();
      if (damaged === 0) throw new Error("persistent storage (IDBFS): the page stored no files in IndexedDB");
      const { page, log } = await openPage(ctx.browser);
      await page.goto(`${ctx.url}index.html?seed=1&test=1`, { waitUntil: "load" });
      await page.waitForFunction(() => document.getElementById("loading")?.classList.contains("hidden"),
        { timeout: kFirstFrameMs, polling: 100 }).catch(() => {});
      await waitForHook(page, ctx);
      const s1 = await state(page);
      const s2 = await waitForState(page, (st) => st.frame > s1.frame + 5, 20000, "the game to run on after the damaged data")
        .catch(() => state(page));
      ctx.note(`${damaged} stored files damaged; balance ${s2.coins}`);
      check(s2.frame > s1.frame, `the page stopped after the damaged data (frame ${s1.frame} -> ${s2.frame})`);
      check(s2.coins === 0, `balance ${s2.coins} from damaged data (want the default 0)`);
      const said = log.lines.filter((l) => /store|database|sqlite|corrupt|damag|malformed|reset|default|invalid/i.test(l));
      check(said.length > 0, "no log line about the damaged store");
      ctx.note(`log: "${said[0].slice(0, 100)}"`);
      check(!log.errors.some((e) => e.startsWith("pageerror")), `page errors: ${log.errors.join(" | ")}`);
      await page.close();
    },
  },
  {
    name: "visibility.hidden_pauses_visible_resumes",
    async run(ctx) {
      const { page, log } = await openGame(ctx, "seed=3&test=1");
      await startMatch(page).catch(() => {}); // a match if the buttons answer; the lobby's time else
      const setHidden = (hidden) => page.evaluate((h) => {
        Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
        Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
        document.dispatchEvent(new Event("visibilitychange"));
      }, hidden);
      const t0 = (await state(page)).gameTime;
      const shown = await page.evaluate(() => document.visibilityState);
      await waitForState(page, (st) => st.gameTime > t0, 10000, `time to advance on a visible page (visibilityState ${shown})`);
      await setHidden(true);
      const h1 = await waitForState(page, (st) => st.paused, 10000, "the game to pause while hidden").catch(() => state(page));
      await animationFrames(page, 30); // the page's frames go on; the game's stand still
      const h2 = await state(page);
      ctx.note(`hidden: game time ${h1.gameTime.toFixed(3)} -> ${h2.gameTime.toFixed(3)}, paused ${h2.paused}`);
      if (h2.gameTime > h1.gameTime && !h2.paused) throw new Error("pausing on a hidden page");
      check(h2.gameTime === h1.gameTime, `game time advanced while hidden: ${h1.gameTime} -> ${h2.gameTime}`);
      check(h2.paused === true, "state().paused is not true while hidden");
      await setHidden(false);
      const v = await waitForState(page, (st) => !st.paused && st.gameTime > h2.gameTime, 10000,
        "the game to run again on a visible page").catch(() => state(page));
      ctx.note(`visible: ${v.gameTime.toFixed(3)}, paused ${v.paused}`);
      check(v.gameTime > h2.gameTime, "game time did not resume on a visible page");
      check(v.paused === false, "state().paused is still true on a visible page");
      check(log.errors.length === 0, `console errors: ${log.errors.join(" | ")}`);
      await page.close();
    },
  },
  {
    name: "promo.plays_test_video",
    deadlineMs: kMatchMs + 120000, // it waits up to a whole match
    async run(ctx) {
      // promo-test=1: the build's ffmpeg clip (colour bars, a white square moving along the
      // bottom) and a promo configuration that shows it at every match end.
      // PLAY pressed with the mouse and no steering: the cat runs off the platform and the
      // end screen stays (nothing presses PLAY AGAIN) for as long as the looks take.
      const { page, log } = await openGame(ctx, "promo-test=1&seed=5&test=1", { emulate: kMatchViewport });
      const s0 = await state(page);
      check(!s0.promo.visible, "the promo panel is in view in the lobby");
      await clickButton(page, "BtnStart");
      if ((await waitForState(page, (t) => t.scene !== "lobby", 15000, "PLAY to leave the lobby")).scene === "guide")
        await clickButton(page, "BtnCloseGuide");
      const s1 = await waitForState(page, (t) => t.promo.visible && t.promo.playing, kMatchMs,
        "the promo panel playing at the match end");
      const r = s1.promo.picture;
      check(r.width >= 40 && r.height >= 40 && r.x >= 0 && r.y >= 0 && r.x + r.width <= s1.canvas.width + 1 &&
        r.y + r.height <= s1.canvas.height + 1, `the promo picture is not on the page: ${JSON.stringify(r)}`);
      const clip = { x: r.x, y: r.y, width: r.width, height: r.height };
      const shotA = await page.screenshot({ type: "png", clip });
      // Looked at again as new video frames reach the panel, until the square has moved,
      // for up to 30 s.
      let shotB, s2 = s1, changed = 0, looks = 0;
      const deadline = Date.now() + 30000;
      do {
        s2 = await waitForState(page, (t) => t.promo.framesShown > s2.promo.framesShown || !t.promo.visible, 10000,
          "a new video frame on the panel").catch(() => state(page));
        shotB = await page.screenshot({ type: "png", clip });
        changed = await changedPixels(ctx.browser, shotA, shotB);
        looks++;
      } while (changed < 50 && s2.promo.visible && Date.now() < deadline);
      const colours = await colourCount(ctx.browser, shotB);
      ctx.note(`promo frames ${s1.promo.framesShown} -> ${s2.promo.framesShown}, ${colours} colours, ` +
        `${changed} pixels changed after ${looks} looks`);
      check(s2.promo.visible, "the promo panel left the view before it could be looked at twice");
      check(s2.promo.framesShown > s1.promo.framesShown,
        `no video frame reached the panel (${s1.promo.framesShown} -> ${s2.promo.framesShown})`);
      check(colours >= 8, `the promo picture has ${colours} colours: not the colour bars`);
      check(changed >= 50, `the promo picture did not move (${changed} pixels changed)`);
      check(log.errors.length === 0, `console errors: ${log.errors.join(" | ")}`);
      await page.close();
    },
  },
];
