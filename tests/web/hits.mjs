// The skill button on a phone, as a player glances at it: while the skill cools down
// the button is a dark face with the whole seconds left on it in white, and the number
// counts down. Played by touch on a small landscape screen and read from the page's
// pixels; the test hook only says where the buttons and the cat were drawn and how much
// game time has passed.
import { analysePngs, check, sleep, waitFor } from "./harness.mjs";
import { openGame, state, waitForState } from "./tests.mjs";

// A small landscape touch screen at pixel ratio 1 (SwiftShader draws every pixel on the CPU).
const kPhone = { width: 640, height: 300, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true };

// The button of that name once the last frame drew it.
async function buttonRect(page, name, timeout = 20000) {
  const rects = await waitFor(`${name} to be drawn`, timeout, () => page.evaluate(() => window.catarenaTest.buttons()),
    { accept: (list) => list.some((b) => b.name === name), show: (list) => list.map((b) => b.name).join(", ") });
  return rects.find((b) => b.name === name);
}
// A tap on a button once it stands still where the last frames drew it (the guide's
// button slides in).
async function tap(page, name, timeout = 20000) {
  const deadline = Date.now() + timeout;
  let last = await buttonRect(page, name, timeout);
  for (;;) {
    await sleep(100);
    const r = await buttonRect(page, name, timeout);
    if (Math.abs(r.x - last.x) < 0.5 && Math.abs(r.y - last.y) < 0.5) break;
    check(Date.now() < deadline, `${name} did not stop moving in ${timeout / 1000} s`);
    last = r;
  }
  await page.touchscreen.tap(last.x + last.width / 2, last.y + last.height / 2);
}

// The button as drawn: its mean colour and which of its pixels are white (the seconds).
async function buttonLook(page, browser) {
  const r = await buttonRect(page, "BtnSkill");
  const png = await page.screenshot({ clip: { x: Math.round(r.x), y: Math.round(r.y),
    width: Math.round(r.width), height: Math.round(r.height) } });
  return analysePngs(browser, [png], ([{ data: d }]) => {
    const white = [];
    let sum = 0;
    for (let i = 0; i < d.length; i += 4) {
      sum += d[i] + d[i + 1] + d[i + 2];
      white.push(d[i] > 225 && d[i + 1] > 225 && d[i + 2] > 225 ? 1 : 0);
    }
    const n = d.length / 4;
    return { brightness: sum / n, white, whiteShare: white.reduce((a, b) => a + b, 0) / n };
  });
}

export const tests = [
  {
    name: "hits.the_cooling_skill_button_counts_its_seconds_on_a_phone",
    async run(ctx) {
      const { page, log } = await openGame(ctx, "seed=3&test=1&fixed-dt=0.05", { emulate: { viewport: kPhone } });
      await waitForState(page, (s) => s.scene === "lobby" && !s.paused, 20000, "the lobby");
      await tap(page, "BtnStart");
      const s = await waitForState(page, (s) => s.scene !== "lobby", 10000, "the start button to leave the lobby");
      if (s.scene === "guide") await tap(page, "BtnCloseGuide");
      const started = await waitForState(page, (s) => s.scene === "playing" && s.player.onScreen, 20000,
        "a running match");
      const first = await buttonLook(page, ctx.browser);

      // A finger keeps the cat toward the middle of the platform while the seconds go by.
      const finger = { x: kPhone.width / 2, y: kPhone.height * 0.7 };
      await page.touchscreen.touchStart(finger.x, finger.y);
      let st = started;
      while (st.gameTime < started.gameTime + 3.2 && st.scene === "playing") {
        if (st.player.onScreen) {
          const dx = st.arenaCentre.x - st.player.x, dy = st.arenaCentre.y - st.player.y;
          const k = 80 / (Math.hypot(dx, dy) || 1);
          await page.touchscreen.touchMove(finger.x + dx * k, finger.y + dy * k);
        }
        await sleep(150);
        st = await state(page);
      }
      await page.touchscreen.touchEnd();
      check(st.scene === "playing", `the match ended within 3 s: ${JSON.stringify(st)}`);
      const later = await buttonLook(page, ctx.browser);

      for (const [when, l] of [["at the start", first], ["3 s later", later]]) {
        check(l.brightness < 360, `${when} the cooling button is not a dark face (mean brightness ${l.brightness})`);
        check(l.whiteShare > 0.012, `${when} no seconds on the cooling button (${(l.whiteShare * 100).toFixed(1)} % white)`);
      }
      let changed = 0;
      for (let i = 0; i < Math.min(first.white.length, later.white.length); i++) changed += first.white[i] !== later.white[i];
      check(changed > first.white.length * 0.02, `the seconds did not count down (${changed} white pixels changed)`);
      ctx.note(`dark face ${first.brightness.toFixed(0)} / ${later.brightness.toFixed(0)} of 765, ` +
        `${(first.whiteShare * 100).toFixed(0)} % and ${(later.whiteShare * 100).toFixed(0)} % white, ${changed} px of the number changed`);
      check(log.errors.length === 0, `console errors: ${log.errors.join(" | ")}`);
      await page.close();
    },
  },
];
