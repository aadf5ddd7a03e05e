// The phone's screen and time: the drawing buffer's scale, the safe area, full screen and
// landscape at the first touch, the wake lock, and game time against real time on a slow
// frame rate. Driven by touches, tabs and the DevTools protocol's emulation; what the page
// asks of the browser is watched by wrapping the browser's own calls before the page loads.
import { check, sleep, waitFor as poll } from "./harness.mjs";
import { openGame, phoneAgent, state, waitForState } from "./tests.mjs";

const phone = (width, height) => ({
  viewport: { width, height, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true, isLandscape: width > height },
  userAgent: phoneAgent,
});
const kPhone = { width: 915, height: 412 };
const kMaxPixelRatio = 1.5; // platform/web/PageScreen.h
const kMaxCatchUpSeconds = 1 / 3; // platform/timing.h: a longer display frame is a hitch, not play

// Polls `probe()` every 100 ms until it answers something truthy; throws after `timeout` ms.
const waitFor = (probe, timeout, what) => poll(what, timeout, probe);

// The buttons the last frame drew, once two looks 200 ms apart agree (a panel sliding in
// has arrived).
async function settledButtons(page, timeout, what) {
  let before = null;
  return waitFor(async () => {
    const now = JSON.stringify(await page.evaluate(() => window.catarenaTest.buttons()));
    const same = now === before;
    before = now;
    if (same) return JSON.parse(now);
    await sleep(100);
    return null;
  }, timeout, `the buttons of ${what} to settle`);
}

async function buttonNamed(page, name, timeout) {
  return waitFor(async () => (await page.evaluate(() => window.catarenaTest.buttons())).find((b) => b.name === name),
    timeout, `the ${name} button on screen`);
}

// A finger's tap where the screen shows the button.
async function tap(page, name, timeout = 20000) {
  const b = await buttonNamed(page, name, timeout);
  await page.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
}

// From the lobby into a running match by touch: PLAY, and the guide's button if it shows.
async function playByTouch(page) {
  await tap(page, "BtnStart");
  const s = await waitForState(page, (t) => t.scene !== "lobby", 15000, "PLAY to leave the lobby");
  if (s.scene === "guide") await tap(page, "BtnCloseGuide");
  // The one-second countdown is 30 frames at a fixed frame time of 1/30 s.
  return waitForState(page, (t) => t.scene === "playing", 60000, "a running match");
}

// Frames the game runs from now, up to `timeout` ms; resolves once `frames` have passed.
async function framesPass(page, frames, timeout) {
  const start = (await state(page)).frame;
  return waitForState(page, (t) => t.frame >= start + frames, timeout, `${frames} frames`);
}

export const tests = [
  {
    // A phone at device scale 2.625 draws 1.5 pixels per CSS pixel, and still does after
    // the page is resized (the phone turned, the browser's bars going).
    name: "screen.phone_drawing_buffer_is_capped_at_one_and_a_half_pixels_per_css_pixel",
    async run(ctx) {
      const { page, log } = await openGame(ctx, "seed=4&test=1", { emulate: phone(kPhone.width, kPhone.height) });
      const buffer = () => page.evaluate(() => {
        const c = document.getElementById("canvas");
        const r = c.getBoundingClientRect();
        return { width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height, dpr: devicePixelRatio };
      });
      const capped = (b, css) => b.dpr === 2.625 && b.cssWidth === css.width && b.cssHeight === css.height &&
        Math.abs(b.width - css.width * kMaxPixelRatio) <= 1 && Math.abs(b.height - css.height * kMaxPixelRatio) <= 1;
      const b = await buffer();
      ctx.note(`canvas ${b.cssWidth}x${b.cssHeight} CSS px at ${b.dpr}: buffer ${b.width}x${b.height}`);
      check(capped(b, kPhone), `the drawing buffer is ${b.width}x${b.height} for ${b.cssWidth}x${b.cssHeight} CSS px, ` +
        `not ${kMaxPixelRatio} pixels per CSS pixel (${kPhone.width * b.dpr}x${kPhone.height * b.dpr} at the device's scale)`);
      const s = await state(page);
      check(s.canvas.drawableWidth === b.width && s.canvas.drawableHeight === b.height,
        `the game draws ${s.canvas.drawableWidth}x${s.canvas.drawableHeight} into a ${b.width}x${b.height} buffer`);
      const resized = { width: 800, height: 360 };
      await page.setViewport(phone(resized.width, resized.height).viewport);
      const after = await waitFor(async () => {
        const r = await buffer();
        return r.cssWidth === resized.width ? r : null;
      }, 10000, "the canvas to follow the resize");
      await framesPass(page, 3, 15000);
      check(capped(await buffer(), resized), `after a resize the buffer is ${after.width}x${after.height}`);
      check(log.errors.length === 0, `console errors: ${log.errors.join(" | ")}`);
      await page.close();
    },
  },
  {
    // A phone with a notch on the left, rounded corners on the right and the gesture bar
    // along the bottom (the DevTools protocol's safe-area override, as
    // env(safe-area-inset-*) gives them to the page).
    name: "screen.phone_buttons_stay_inside_the_safe_area",
    async run(ctx) {
      const insets = { top: 0, left: 48, right: 24, bottom: 24 };
      // A fixed frame time: the match's HUD is looked at before the cat can run off the
      // platform, however slowly a busy machine draws.
      const { page, log } = await openGame(ctx, "seed=4&test=1&fixed-dt=0.033", {
        emulate: phone(kPhone.width, kPhone.height),
        async prepare(p) {
          const cdp = await p.createCDPSession();
          await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets });
        },
      });
      const safe = { left: insets.left, top: insets.top, right: kPhone.width - insets.right, bottom: kPhone.height - insets.bottom };
      const expectInside = (rects, names, where) => {
        for (const name of names) check(rects.some((r) => r.name === name), `${where}: no ${name} on screen`);
        for (const r of rects) {
          check(r.x >= safe.left - 0.5 && r.y >= safe.top - 0.5 && r.x + r.width <= safe.right + 0.5 &&
            r.y + r.height <= safe.bottom + 0.5, `${where}: ${r.name} leaves the safe area ${JSON.stringify(safe)}: ` +
            JSON.stringify(r));
        }
        return rects.length;
      };
      const seen = [];
      seen.push(expectInside(await settledButtons(page, 30000, "the lobby"), ["BtnStart", "BtnRate", "BtnShop", "BtnSetting"],
        "lobby"));
      await tap(page, "BtnShop");
      await buttonNamed(page, "CloseButton", 15000);
      // Try items on until one is locked: Unlock shows above the gesture bar.
      const items = (await settledButtons(page, 30000, "the shop")).filter((r) => r.name === "Item");
      check(items.length >= 3, `the shop shows ${items.length} items`);
      for (const item of items) {
        await page.touchscreen.tap(item.x + item.width / 2, item.y + item.height / 2);
        const shown = await framesPass(page, 5, 20000).then(() =>
          page.evaluate(() => window.catarenaTest.buttons().some((r) => r.name === "UnlockButton")));
        if (shown) break;
      }
      seen.push(expectInside(await settledButtons(page, 30000, "the shop"), ["UnlockButton", "CloseButton"], "shop"));
      await tap(page, "CloseButton");
      await settledButtons(page, 30000, "the lobby again");
      await playByTouch(page);
      seen.push(expectInside(await settledButtons(page, 30000, "the match"), ["BtnSkill"], "match"));
      ctx.note(`buttons inside the safe area: lobby ${seen[0]}, shop ${seen[1]}, match ${seen[2]}`);
      check(log.errors.length === 0, `console errors: ${log.errors.join(" | ")}`);
      await page.close();
    },
  },
  {
    name: "screen.first_touch_asks_for_full_screen_and_landscape_and_the_turn_card_stays",
    async run(ctx) {
      // The page's requests, recorded and passed on to the browser.
      const watchAsks = (p) => p.evaluateOnNewDocument(() => {
        window.screenAsks = [];
        const fullscreen = Element.prototype.requestFullscreen;
        Element.prototype.requestFullscreen = function (options) {
          window.screenAsks.push("fullscreen");
          return fullscreen.call(this, options);
        };
        const lock = ScreenOrientation.prototype.lock;
        ScreenOrientation.prototype.lock = function (orientation) {
          window.screenAsks.push(`lock ${orientation}`);
          return lock.call(this, orientation);
        };
      });
      const asks = (p) => p.evaluate(() => window.screenAsks.slice());

      // A desktop's mouse never takes the screen.
      const desk = await openGame(ctx, "seed=2&test=1", { emulate: { viewport: { width: 960, height: 540 } }, prepare: watchAsks });
      await desk.page.mouse.click(200, 300);
      await framesPass(desk.page, 10, 30000);
      check((await asks(desk.page)).length === 0, `a mouse click asked for ${await asks(desk.page)}`);
      await desk.page.close();

      const { page, log } = await openGame(ctx, "seed=2&test=1", { emulate: phone(kPhone.width, kPhone.height), prepare: watchAsks });
      check((await asks(page)).length === 0, "the page asked before it was touched");
      await page.touchscreen.tap(kPhone.width * 0.2, kPhone.height * 0.55); // the platform, no button
      const asked = await waitFor(async () => {
        const a = await asks(page);
        return a.includes("fullscreen") && a.includes("lock landscape") ? a : null;
      }, 10000, "full screen and landscape to be asked for");
      const granted = await page.evaluate(() => !!document.fullscreenElement);
      // Headless Chromium grants full screen and refuses the orientation lock ("not
      // available on this device"), as a desktop browser does: the card must then stay.
      const said = await waitFor(() => log.lines.find((l) => /screen: .*(landscape|card stays)/.test(l)), 10000,
        "the page to say how the requests went");
      ctx.note(`asked ${asked.join(", ")}; full screen ${granted ? "granted" : "refused"}; "${said.slice(0, 110)}"`);
      await page.touchscreen.tap(kPhone.width * 0.2, kPhone.height * 0.5);
      await framesPass(page, 10, 30000);
      check((await asks(page)).length === asked.length, `a second touch asked again: ${await asks(page)}`);

      const locked = await page.evaluate(() => screen.orientation.type);
      if (!/card stays/.test(said)) {
        ctx.note(`the browser holds the screen in ${locked}`);
      } else {
        await page.setViewport(phone(kPhone.height, kPhone.width).viewport);
        const turn = () => page.evaluate(() => !document.getElementById("turn").classList.contains("hidden"));
        await waitFor(turn, 10000, "the \"turn your phone\" card when held upright");
        await waitForState(page, (s) => s.paused, 10000, "the game to pause under the card");
        await page.setViewport(phone(kPhone.width, kPhone.height).viewport);
        await waitFor(async () => !(await turn()), 10000, "the card to go in landscape");
        await waitForState(page, (s) => !s.paused, 10000, "the game to run again");
      }
      check(!log.errors.length, `console errors: ${log.errors.join(" | ")}`);
      await page.close();
    },
  },
  {
    name: "screen.wake_lock_held_in_a_match_released_in_the_lobby_when_hidden_and_at_the_end",
    async run(ctx) {
      const { page, log } = await openGame(ctx, "seed=6&test=1", {
        emulate: phone(kPhone.width, kPhone.height),
        prepare: (p) => p.evaluateOnNewDocument(() => {
          // Every lock the page is given; one is held while it is not released.
          window.wakeLocks = [];
          const request = WakeLock.prototype.request;
          WakeLock.prototype.request = function (type) {
            return request.call(this, type).then((sentinel) => {
              window.wakeLocks.push(sentinel);
              return sentinel;
            });
          };
        }),
      });
      const lock = () => page.evaluate(() => ({
        held: window.wakeLocks.some((s) => !s.released), taken: window.wakeLocks.length,
        visible: document.visibilityState,
      }));
      await settledButtons(page, 30000, "the lobby");
      await framesPass(page, 10, 30000);
      check(!(await lock()).held, "the screen is held awake in the lobby");
      await playByTouch(page);
      await waitFor(async () => (await lock()).held, 10000, "the wake lock in a match");

      // Another tab in front hides this one: the lock goes, and comes back with the page.
      const other = await ctx.browser.newPage();
      await other.goto("about:blank");
      await other.bringToFront();
      const hidden = await waitFor(async () => {
        const l = await lock();
        return l.visible === "hidden" && !l.held ? l : null;
      }, 10000, "the lock to go while the page is hidden");
      await other.close();
      await page.bringToFront();
      const back = await waitFor(async () => {
        const l = await lock();
        return l.visible === "visible" && l.held ? l : null;
      }, 10000, "the lock again when the page is shown");

      // The cat runs on along its heading and leaves the platform: the end screen lets the
      // screen sleep.
      const end = await waitForState(page, (s) => s.scene === "lost" || s.scene === "won", 120000, "the match's end");
      await waitFor(async () => !(await lock()).held, 10000, "the lock to go at the end screen");
      ctx.note(`locks taken: ${hidden.taken} before hiding, ${back.taken} after; released at the end (${end.scene})`);
      check(!log.errors.length, `console errors: ${log.errors.join(" | ")}`);
      await page.close();
    },
  },
  {
    // The CPU throttled until the page draws fewer than ten frames a second (a slow phone):
    // game time still passes as the clock does, each display frame catching up its own
    // time (a frame longer than a third of a second is a hitch, and only that much counts).
    name: "screen.game_time_is_real_time_at_a_slow_frame_rate",
    async run(ctx) {
      const { page, log } = await openGame(ctx, "seed=3&test=1", { emulate: { viewport: { width: 960, height: 540 } } });
      const cdp = await page.createCDPSession();
      // Frame intervals and the game time after each frame, over `ms` of the page's clock.
      // The game's loop is the page's first animation-frame callback, so a callback
      // registered here reads the game time its frame reached.
      const measure = (ms) => page.evaluate((ms) => new Promise((done) => {
        const frames = [];
        const tick = (now) => {
          frames.push({ now, game: window.catarenaTest.state().gameTime });
          if (now - frames[0].now < ms) requestAnimationFrame(tick);
          else done(frames);
        };
        requestAnimationFrame(tick);
      }), ms);
      let rate = 1, frames = [], median = 0;
      for (rate of [1, 4, 8, 16, 32, 64]) {
        await cdp.send("Emulation.setCPUThrottlingRate", { rate });
        frames = await measure(4000);
        const gaps = frames.slice(1).map((f, i) => (f.now - frames[i].now) / 1000).sort((a, b) => a - b);
        median = gaps[gaps.length >> 1];
        if (median > 0.12) break;
      }
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
      check(median > 0.12, `even at ${rate}x the page draws a frame every ${(median * 1000).toFixed(0)} ms`);
      let real = 0, owed = 0, hitches = 0;
      for (let i = 1; i < frames.length; i++) {
        const gap = (frames[i].now - frames[i - 1].now) / 1000;
        real += gap;
        owed += Math.min(gap, kMaxCatchUpSeconds);
        if (gap > kMaxCatchUpSeconds) hitches++;
      }
      const played = frames[frames.length - 1].game - frames[0].game;
      ctx.note(`CPU ${rate}x slower: ${frames.length - 1} frames of ${(median * 1000).toFixed(0)} ms (median) in ` +
        `${real.toFixed(2)} s, ${hitches} over a third of a second; game time ${played.toFixed(2)} s, ` +
        `${(100 * played / owed).toFixed(1)} % of the real time owed`);
      // The game reads its clock in its own callback, the page's frame times come from
      // the frame's start: under a loaded machine's hitches the two split the dropped time
      // differently (up to a frame's worth per hitch). Slow motion is far outside this
      // (the old pacing played 36 % of the time owed).
      check(played / owed > 0.85 && played / owed < 1.1, `game time ${played.toFixed(2)} s in ${real.toFixed(2)} s of real time ` +
        `(${owed.toFixed(2)} s owed after hitches): the game runs in slow motion`);
      check(log.errors.length === 0, `console errors: ${log.errors.join(" | ")}`);
      await page.close();
    },
  },
];
