// The phone buzzes for what the player feels: a short navigator.vibrate when the cat
// bumps a bot, the long one when it falls off and the match is lost. Played by one
// finger on a touch screen; the page's vibrate calls are recorded by a stand-in for
// navigator.vibrate (the one thing a test cannot feel), installed before the page loads.
import { check, openPage, sleep, waitFor as poll } from "./harness.mjs";

// Device::kHitVibrationMs and Device::kLossVibrationMs.
const kHitMs = 60;
const kLossMs = 400;
// A small landscape touch screen at pixel ratio 1 (SwiftShader draws every pixel on the CPU).
const kPhone = { width: 640, height: 300, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true };

const state = (page) => page.evaluate(() => window.catarenaTest.state());
const waitFor = (page, predicate, timeout, what) =>
  poll(what, timeout, () => state(page), { accept: predicate, show: (last) => `state ${JSON.stringify(last)}` });
const vibrations = (page) => page.evaluate(() => window.vibrationsAsked.slice());

// A tap on a button where the last frame drew it.
async function tap(page, name) {
  const rects = await page.evaluate(() => window.catarenaTest.buttons());
  const r = rects.find((b) => b.name === name);
  check(r, `no ${name} on screen (${rects.map((b) => b.name).join(", ")})`);
  await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
}

export const tests = [
  {
    name: "vibration.a_bump_buzzes_briefly_the_loss_long",
    async run(ctx) {
      const { page, log } = await openPage(ctx.browser, { emulate: { viewport: kPhone } });
      await page.evaluateOnNewDocument(() => {
        window.vibrationsAsked = [];
        Object.defineProperty(Navigator.prototype, "vibrate", {
          configurable: true,
          value(pattern) {
            window.vibrationsAsked.push(pattern);
            return true;
          },
        });
      });
      await page.goto(`${ctx.url}index.html?seed=3&test=1&fixed-dt=0.05`, { waitUntil: "load" });
      await page.bringToFront();
      await page.waitForFunction(() => window.catarenaTest && typeof window.catarenaTest.state === "function" &&
        document.getElementById("loading")?.classList.contains("hidden"), { timeout: 60000, polling: 100 });
      await waitFor(page, (s) => s.scene === "lobby" && !s.paused, 20000, "the lobby");
      await sleep(300); // the lobby's buttons have been laid out
      await tap(page, "BtnStart");
      const s = await waitFor(page, (s) => s.scene !== "lobby", 10000, "the start button to leave the lobby");
      if (s.scene === "guide") {
        await sleep(300);
        await tap(page, "BtnCloseGuide");
      }
      await waitFor(page, (s) => s.scene === "playing" && s.player.onScreen, 20000, "a running match");
      check((await vibrations(page)).length === 0, `buzzed before any bump: ${await vibrations(page)}`);

      // One finger held down, its drag turned every few frames toward where the cat should run.
      const finger = { x: kPhone.width / 2, y: kPhone.height * 0.7 };
      await page.touchscreen.touchStart(finger.x, finger.y);
      const steer = async (toCentre) => {
        const st = await state(page);
        if (!st.player.onScreen) return st;
        let dx = st.arenaCentre.x - st.player.x, dy = st.arenaCentre.y - st.player.y;
        const len = Math.hypot(dx, dy) || 1;
        const k = (toCentre ? 80 : -80) / len;
        await page.touchscreen.touchMove(finger.x + dx * k, finger.y + dy * k);
        return st;
      };
      // Through the middle of the platform, where the bots are, until the cat meets one.
      let deadline = Date.now() + 120000, st = null;
      while (Date.now() < deadline && !(await vibrations(page)).length) {
        st = await steer(true);
        check(st.scene === "playing", `the match ended before any bump: ${JSON.stringify(st)}`);
        await sleep(150);
      }
      const afterBump = await vibrations(page);
      check(afterBump.length > 0, `no buzz in 120 s of play among the bots: ${JSON.stringify(st)}`);
      check(afterBump.every((v) => v === kHitMs), `a bump buzzed ${JSON.stringify(afterBump)}, not ${kHitMs} ms`);

      // Then out over the edge: the loss.
      deadline = Date.now() + 120000;
      while (Date.now() < deadline && (st = await state(page)).scene === "playing" && !st.lastMatch) {
        await steer(false);
        await sleep(150);
      }
      await page.touchscreen.touchEnd();
      const end = await waitFor(page, (s) => s.lastMatch, 30000, "the end of the match");
      const all = await vibrations(page);
      ctx.note(`${end.lastMatch.result}; vibrate calls ${JSON.stringify(all)}`);
      check(end.lastMatch.result === "loss", `the match ended in a ${end.lastMatch.result}`);
      check(all.filter((v) => v === kLossMs).length === 1 && all.every((v) => v === kHitMs || v === kLossMs),
        `want bumps of ${kHitMs} ms and one loss of ${kLossMs} ms`);
      check(log.errors.length === 0, `console errors: ${log.errors.join(" | ")}`);
      await page.close();
    },
  },
];
