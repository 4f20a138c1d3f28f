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

  it('loads a plug-in picture 8 px below its gallery scroller, not one far below', async () => {
    const page = await openProbePage(browser.context, 'pluginGallery', 'pluginProbe', '?count=60');
    await page.setViewportSize({ width: 1200, height: 700 });
    const list = { scrollerSelector: '#root > div', itemSelector: '.plugin-gallery-slot article', partSelector: '.plugin-shot' };
    assert.ok(await placeJustBelowEdge(page, { ...list, awayPx: 200, gapPx: 8 }), 'a card more than 200 px below the edge');
    await frames(page);
    const { gap, far } = await itemsBelowEdge(page, { ...list, farPx: 200 });
    assert.ok(Math.abs(gap - 8) < 2, `the card starts 8 px below the edge: ${gap}`);
    assert.ok(far >= 0, 'a card rendered far below the edge');
    const placed = page.locator('.plugin-gallery-slot article[data-placed="true"] .plugin-shot');
    await eventually(async () => (await placed.getAttribute('data-state')) === 'ready', 'the picture just below the edge loaded');
    assert.equal(await page.locator('.plugin-gallery-slot article').nth(far).locator('.plugin-shot img').count(), 0, 'a picture far below is not loaded');
    await page.close();
  });

  it('loads a project waveform 8 px below its gallery scroller, not one far below', async () => {
    const page = await openProbePage(browser.context, 'projectLibrary', 'projectProbe', '?view=gallery&count=60&previews=1');
    await page.setViewportSize({ width: 1200, height: 700 });
    const list = { scrollerSelector: '.project-gallery', itemSelector: '.project-card', partSelector: '.project-card-wave' };
    assert.ok(await placeJustBelowEdge(page, { ...list, awayPx: 300, gapPx: 8 }), 'a card more than 300 px below the edge');
    await frames(page);
    const { gap, far } = await itemsBelowEdge(page, { ...list, farPx: 300 });
    assert.ok(Math.abs(gap - 8) < 2, `the waveform starts 8 px below the edge: ${gap}`);
    assert.ok(far >= 0, 'a card rendered far below the edge');
    const placed = page.locator('.project-card[data-placed="true"] .project-card-wave');
    await eventually(async () => (await placed.getAttribute('data-state')) !== 'deferred', 'the waveform just below the edge started loading');
    assert.equal(await page.locator('.project-card').nth(far).locator('.project-card-wave').getAttribute('data-state'), 'deferred', 'a waveform far below waits');
    await page.close();
  });
});
