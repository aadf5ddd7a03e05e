// How the page starts: a browser that cannot draw WebGL 2 is told so plainly, and the
// game is neither fetched nor started. (The other starts are the first frame of every
// other test.)
import { check, openPage } from "./harness.mjs";

const kNoWebGL2 = "This browser cannot run catarena: WebGL 2 is not available.";

export const tests = [
  {
    name: "start.without_webgl2_the_page_says_so_and_fetches_no_game",
    async run(ctx) {
      const { page } = await openPage(ctx.browser);
      // A browser with no WebGL 2 anywhere: no OffscreenCanvas for a worker to ask, and a
      // page canvas that gives no WebGL 2 context.
      await page.evaluateOnNewDocument(() => {
        delete window.OffscreenCanvas;
        const getContext = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return kind === "webgl2" ? null : getContext.call(this, kind, ...rest);
        };
      });
      const requested = [];
      page.on("request", (r) => requested.push(new URL(r.url()).pathname));
      await page.goto(`${ctx.url}index.html?seed=1`, { waitUntil: "load" });
      const message = () => page.evaluate(() => document.getElementById("message")?.textContent || "");
      await page.waitForFunction((text) => (document.getElementById("message")?.textContent || "").startsWith(text),
        { polling: 100, timeout: 20000 }, kNoWebGL2);
      // Whatever was on its way has settled: the message stands and the game never came.
      await page.waitForNetworkIdle({ idleTime: 500, timeout: 20000 });
      const text = await message();
      check(text.startsWith(kNoWebGL2), `the page says "${text}"`);
      check(!requested.some((p) => p.endsWith("/catarena.js")), `the game's script was fetched: ${requested.join(", ")}`);
      const loading = await page.evaluate(() => !document.getElementById("loading").classList.contains("hidden"));
      check(loading, "the loading screen went away");
      return `"${text.slice(0, 60)}…"; requests ${requested.map((p) => p.split("/").pop()).join(", ")}`;
    },
  },
];
