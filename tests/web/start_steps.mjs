// The page's start leaves the GPU side to the game: held upright while it loads, the
// "turn your phone" card stands still (each frame of its turn would be drawn while the
// start waits on the same GPU side), and the phone on it turns once the game runs.
import { check, openPage, sleep } from "./harness.mjs";

const kPortrait = { viewport: { width: 412, height: 823, deviceScaleFactor: 1.75, isMobile: true, hasTouch: true } };

// Two pictures of the card's phone `ms` apart: equal when it stands still.
async function phoneMoves(page, ms) {
  const box = await page.evaluate(() => {
    const r = document.querySelector("#turn .phone").getBoundingClientRect();
    // Room for the turned phone too.
    const side = Math.max(r.width, r.height) + 20;
    return { x: r.x + r.width / 2 - side / 2, y: r.y + r.height / 2 - side / 2, width: side, height: side };
  });
  const a = await page.screenshot({ clip: box });
  await sleep(ms);
  const b = await page.screenshot({ clip: box });
  return !Buffer.from(a).equals(Buffer.from(b));
}

export const tests = [
  {
    name: "start.the_turn_card_stands_still_until_the_game_runs",
    async run(ctx) {
      const { page, log } = await openPage(ctx.browser, { emulate: kPortrait });
      // The game's script is held back, so the loading lasts as long as the test needs.
      let held = null;
      let release = null;
      const released = new Promise((r) => { release = r; });
      await page.setRequestInterception(true);
      page.on("request", (request) => {
        if (new URL(request.url()).pathname.endsWith("/catarena.js")) {
          held = request;
          released.then(() => request.continue());
        } else {
          request.continue();
        }
      });
      await page.goto(`${ctx.url}index.html?seed=1&test=1`, { waitUntil: "load" });
      const deadline = Date.now() + 60000;
      while (!held && Date.now() < deadline) await sleep(50);
      check(held, "the page never asked for the game's script");
      const shown = await page.evaluate(() => !document.getElementById("turn").classList.contains("hidden"));
      check(shown, "the card is not shown on an upright phone while the game loads");
      // Still: the same picture over more than a whole turn of its animation (2 s).
      check(!(await phoneMoves(page, 2500)), "the card's phone turns while the game loads");
      release();
      await page.waitForFunction(() => document.getElementById("loading").classList.contains("hidden"),
        { polling: 100, timeout: 120000 });
      // Once the game runs the phone turns: a picture that changes within 10 s.
      let moved = false;
      for (const end = Date.now() + 10000; !moved && Date.now() < end;) moved = await phoneMoves(page, 300);
      check(moved, "the card's phone stands still once the game runs");
      check(log.errors.length === 0, `errors: ${log.errors.join("; ")}`);
      return "still while loading, turning once the game runs";
    },
  },
];
