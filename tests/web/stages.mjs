// The shop's cat on its stand, on a tablet held sideways (a squarer screen than a
// phone's), by touch: the cat turns in plain view beside the items, and none of it
// lies under a button (the stand's view is drawn by WebGL in the middle of the
// interface, with its own depth and light).
import { analysePngs, check, openPage } from "./harness.mjs";
import { buttons, centre, framesPass, waitForButtons } from "./page_buttons.mjs";

const kTablet = {
  viewport: { width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true },
  userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel Tablet) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36",
};

// Where two screenshots (device pixels) differ strongly, and how many of those pixels
// lie inside each of `boxes` (CSS pixels from the page's top left, on a page
// `cssWidth` CSS pixels wide).
function changedPixels(browser, a, b, boxes, cssWidth) {
  return analysePngs(browser, [a, b], ([ia, ib], { rects, css }) => {
    // The pictures are in device pixels, the rectangles in CSS pixels.
    const k = ia.width / css;
    const inside = Object.fromEntries(Object.keys(rects).map((k) => [k, 0]));
    let count = 0, sumX = 0;
    for (let y = 0; y < ia.height; y++) {
      for (let x = 0; x < ia.width; x++) {
        const i = (y * ia.width + x) * 4;
        const d = Math.abs(ia.data[i] - ib.data[i]) + Math.abs(ia.data[i + 1] - ib.data[i + 1]) +
          Math.abs(ia.data[i + 2] - ib.data[i + 2]);
        if (d < 60) continue;
        count++;
        sumX += x;
        for (const [name, r] of Object.entries(rects))
          if (x >= r.x * k && x < (r.x + r.width) * k && y >= r.y * k && y < (r.y + r.height) * k) inside[name]++;
      }
    }
    return { count, x: count ? sumX / count / ia.width : 0, inside, width: ia.width, height: ia.height };
  }, { rects: boxes, css: cssWidth });
}

export const tests = [
  {
    name: "stages.tablet_shop_cat_turns_in_view_clear_of_every_button",
    async run(ctx) {
      const { page, log } = await openPage(ctx.browser, { emulate: kTablet });
      await page.goto(`${ctx.url}index.html?seed=3&test=1`, { waitUntil: "load" });
      await page.bringToFront();
      await page.waitForFunction(() => window.catarenaTest && typeof window.catarenaTest.buttons === "function" &&
        document.getElementById("loading")?.classList.contains("hidden"), { timeout: 60000, polling: 100 });
      const lobby = await waitForButtons(page, (b) => b.BtnShop, 20000, "the lobby's SHOP button");
      await page.touchscreen.tap(centre(lobby.BtnShop).x, centre(lobby.BtnShop).y);
      await waitForButtons(page, (b) => b.CloseButton && b.Next && b.Prev, 20000, "the shop");

      // Only the cat moves in the shop: two pictures some frames apart differ where it is.
      await framesPass(page, 3);
      const a = await page.screenshot({ type: "png", captureBeyondViewport: false });
      await framesPass(page, 10);
      const b = await page.screenshot({ type: "png", captureBeyondViewport: false });
      // Every button the frame drew (the item views share a name: each keeps its own).
      const all = await page.evaluate(() => window.catarenaTest.buttons());
      const boxes = Object.fromEntries(all.map((r, i) => [`${r.name}#${i}`, r]));
      const seen = await changedPixels(ctx.browser, a, b, boxes, kTablet.viewport.width);
      const under = Object.entries(seen.inside).filter(([, n]) => n > 0);
      ctx.note(`cat: ${seen.count} px changed, centre at ${(seen.x * 100).toFixed(0)}% of the width; ` +
        `under buttons: ${under.map(([k, n]) => `${k} ${n}`).join(", ") || "none"}`);
      check(seen.count > (seen.width * seen.height) / 400, `no cat in plain view (${seen.count} px changed)`);
      check(seen.x < 0.5, "the cat is not on the left, beside the items");
      check(under.length === 0, `the cat lies under buttons: ${under.map(([k, n]) => `${k} (${n} px)`).join(", ")}`);
      check(log.errors.length === 0, `console errors: ${log.errors.join(" | ")}`);
      await page.close();
    },
  },
];
