// Pre-loading inside scrolling lists: a plug-in card's picture (160 px) and a project card's
// waveform (240 px) start loading when the card comes within that margin of the part of its list
// that the list's own scroll container shows, not only once the card itself is visible; a card
// further away still waits. Runs the gallery test pages, each list scrolling inside its container.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { eventually, launchChromium, openProbePage } from './harness/index.mjs';

/**
 * Scrolls the container `scrollerSelector` so that the first item of `itemSelector` whose part
 * `partSelector` starts more than `awayPx` below the container's bottom edge ends up `gapPx` below
 * that edge, and marks that item. Resolves false when there is no such item.
 */
function placeJustBelowEdge(page, { scrollerSelector, itemSelector, partSelector, awayPx, gapPx }) {
  return page.evaluate(
    ({ scrollerSelector, itemSelector, partSelector, awayPx, gapPx }) => {
      const scroller = document.querySelector(scrollerSelector);
      const edge = scroller.getBoundingClientRect().bottom;
      const item = [...document.querySelectorAll(itemSelector)].find((each) => each.querySelector(partSelector).getBoundingClientRect().top - edge > awayPx);
      if (!item) return false;
      item.setAttribute('data-placed', 'true');
      scroller.scrollTop += item.querySelector(partSelector).getBoundingClientRect().top - edge - gapPx;
      return true;
    },
    { scrollerSelector, itemSelector, partSelector, awayPx, gapPx },
  );
}

/** Where the placed item's part starts below the edge, and the index of a rendered item whose part starts more than `farPx` below it. */
function itemsBelowEdge(page, { scrollerSelector, itemSelector, partSelector, farPx }) {
  return page.evaluate(
    ({ scrollerSelector, itemSelector, partSelector, farPx }) => {
      const edge = document.querySelector(scrollerSelector).getBoundingClientRect().bottom;
      const below = (item) => item.querySelector(partSelector).getBoundingClientRect().top - edge;
      const items = [...document.querySelectorAll(itemSelector)];
      const placed = items.find((item) => item.getAttribute('data-placed') === 'true');
      return { gap: placed ? below(placed) : null, far: items.findIndex((item) => below(item) > farPx) };
    },
    { scrollerSelector, itemSelector, partSelector, farPx },
  );
}

const frames = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

describe('pre-loading inside scrolling lists', { timeout: 120000 }, () => {
  let browser;

  before(async () => {
    browser = await launchChromium();
  });

  after(async () => {
    await browser?.close();
  });

  const lists = [
    {
      what: 'a plug-in picture',
      page: ['pluginGallery', 'pluginProbe', '?count=120'],
      list: { scrollerSelector: '#root > div', itemSelector: '.plugin-gallery-slot article', partSelector: '.plugin-shot' },
      marginPx: 160,
      /** Loaded: the picture showed; waiting: no picture element yet. */
      loaded: async (part) => (await part.getAttribute('data-state')) === 'ready',
      waiting: async (part) => (await part.locator('img').count()) === 0,
    },
    {
      what: 'a project waveform',
      page: ['projectLibrary', 'projectProbe', '?view=gallery&count=60&previews=1'],
      list: { scrollerSelector: '.project-gallery', itemSelector: '.project-card', partSelector: '.project-card-wave' },
      marginPx: 240,
      /** Started loading (the test page has no sidecar, so it may end in an error); waiting: deferred. */
      loaded: async (part) => (await part.getAttribute('data-state')) !== 'deferred',
      waiting: async (part) => (await part.getAttribute('data-state')) === 'deferred',
    },
  ];

  for (const { what, page: [name, probe, query], list, marginPx, loaded, waiting } of lists) {
    it(`loads ${what} 8 px below its gallery's scroll edge, not one far below`, async () => {
      const page = await openProbePage(browser.context, name, probe, query);
      // Cards hold still (no entrance animation), so their places can be measured.
      await page.emulateMedia({ reducedMotion: 'reduce' });
      await page.setViewportSize({ width: 1200, height: 700 });
      const away = marginPx + 60;
      assert.ok(await placeJustBelowEdge(page, { ...list, awayPx: away, gapPx: 8 }), `a card more than ${away} px below the edge`);
      await frames(page);
      const { gap, far } = await itemsBelowEdge(page, { ...list, farPx: away });
      assert.ok(Math.abs(gap - 8) < 2, `the card starts 8 px below the edge: ${gap}`);
      assert.ok(far >= 0, 'a card rendered far below the edge');
      const placed = page.locator(`${list.itemSelector}[data-placed="true"] ${list.partSelector}`);
      await eventually(() => loaded(placed), `${what} just below the edge loading`);
      assert.ok(await waiting(page.locator(list.itemSelector).nth(far).locator(list.partSelector)), `${what} far below waits`);
      await page.close();
    });
  }
});
