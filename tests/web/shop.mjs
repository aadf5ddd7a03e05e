// The shop on a phone held sideways, by touch: the preview cat stands in the left half,
// beside the items, and taps on the reward dialog's card press nothing under it.
import { analysePngs, check, openPage } from "./harness.mjs";
import { buttons, centre, framesPass, waitForButtons } from "./page_buttons.mjs";

const kPhone = {
  viewport: { width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true, isLandscape: true },
  userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36",
};

async function openShopPage(ctx) {
  const { page, log } = await openPage(ctx.browser, { emulate: kPhone });
  await page.goto(`${ctx.url}index.html?seed=3&test=1`, { waitUntil: "load" });
  await page.bringToFront();
  await page.waitForFunction(() => window.catarenaTest && typeof window.catarenaTest.buttons === "function" &&
    document.getElementById("loading")?.classList.contains("hidden"), { timeout: 60000, polling: 100 });
  return { page, log };
}

// Where two screenshots differ strongly: count, centre and how much of it is in the right half.
function whereTheyDiffer(browser, a, b) {
  return analysePngs(browser, [a, b], ([ia, ib]) => {
    let count = 0, sumX = 0, right = 0;
    for (let y = 0; y < ia.height; y++) {
      for (let x = 0; x < ia.width; x++) {
        const i = (y * ia.width + x) * 4;
        const d = Math.abs(ia.data[i] - ib.data[i]) + Math.abs(ia.data[i + 1] - ib.data[i + 1]) +
          Math.abs(ia.data[i + 2] - ib.data[i + 2]);
        if (d < 60) continue;
        count++;
        sumX += x;
        if (x >= ia.width / 2) right++;
      }
    }
    return { count, x: count ? sumX / count / ia.width : 0, right, width: ia.width, height: ia.height };
  });
}

export const tests = [
  {
    name: "shop.phone_preview_cat_stands_left_and_the_reward_card_takes_every_tap",
    async run(ctx) {
      const { page, log } = await openShopPage(ctx);
      const lobby = await waitForButtons(page, (b) => b.BtnShop, 20000, "the lobby's SHOP button");
      await page.touchscreen.tap(centre(lobby.BtnShop).x, centre(lobby.BtnShop).y);
      const shop = await waitForButtons(page, (b) => b.MoreCoinButton && b.CloseButton, 20000, "the shop");

      // The cat turns on its stage and nothing else in the shop moves: two pictures a
      // few frames apart differ where the cat stands.
      await framesPass(page, 3);
      const a = await page.screenshot({ type: "png" });
      await framesPass(page, 8);
      const b = await page.screenshot({ type: "png" });
      const cat = await whereTheyDiffer(ctx.browser, a, b);
      ctx.note(`cat: ${cat.count} px changed, centre at ${(cat.x * 100).toFixed(0)}% of the width, ${cat.right} in the right half`);
      check(cat.count > (cat.width * cat.height) / 300, `no cat in plain view (${cat.count} px changed)`);
      check(cat.x < 0.45 && cat.right < cat.count / 50, "the preview cat is not in the left half");

      // The reward dialog over the items: taps all over its card, but for YES and NO.
      await page.touchscreen.tap(centre(shop.MoreCoinButton).x, centre(shop.MoreCoinButton).y);
      const dialog = await waitForButtons(page, (b) => b.BtnConfirm && b.BtnCancel, 20000, "the reward dialog");
      // The card is 420 x 220 of the reference canvas, its buttons 130 x 56 centred 50 above its foot.
      const k = dialog.BtnConfirm.width / 130;
      const card = {
        left: (centre(dialog.BtnConfirm).x + centre(dialog.BtnCancel).x) / 2 - 210 * k,
        bottom: centre(dialog.BtnConfirm).y + 50 * k,
      };
      const onButton = (p) => [dialog.BtnConfirm, dialog.BtnCancel].some((r) =>
        p.x >= r.x - 2 && p.x <= r.x + r.width + 2 && p.y >= r.y - 2 && p.y <= r.y + r.height + 2);
      let taps = 0;
      // A tap costs a frame or so here (SwiftShader draws the phone's 2402 x 1081 pixels):
      // a coarse grid, which still finds the items under the card's right half.
      for (let row = 0; row < 3; row++) {
        for (let column = 0; column < 8; column++) {
          const p = { x: card.left + (column + 0.5) * (420 * k) / 8, y: card.bottom - (row + 0.5) * (220 * k) / 3 };
          if (onButton(p)) continue;
          await page.touchscreen.tap(p.x, p.y);
          taps++;
        }
      }
      await framesPass(page, 4);
      const after = await buttons(page);
      ctx.note(`${taps} taps on the card`);
      check(after.BtnConfirm, "a tap on the card closed the dialog");
      check(!after.UnlockButton, "a tap on the reward card pressed a shop item under it (Unlock shows)");
      check(log.errors.length === 0, `console errors: ${log.errors.join(" | ")}`);
      await page.close();
    },
  },
];
