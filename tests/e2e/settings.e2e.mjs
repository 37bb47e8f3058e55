// The settings area against the real program and the simulated client: each option set on
// the page is in "config.yaml" in the form the backend reads, a reload shows it again, a
// tag rule made in the editor shows as a tag on the record page, and a write the file does
// not take leaves the page and the program agreeing on the old value.

import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { clientRequests, prepareClientTrust, startClient } from './fake-client.mjs';
import { outDir, startSession } from './harness.mjs';
import { currentRoute, invoke, readRecordView, screenshot, waitForView } from './record-view.mjs';

let trust;
let client;
let session;
let browser;

before(async () => {
  trust = prepareClientTrust();
  client = await startClient(trust.caFile);
  session = await startSession();
  browser = session.browser;
  await browser.waitUntil(async () => (await currentRoute(browser)).path === '/Record',
    { timeout: 60000, timeoutMsg: 'the page never left the loading view' });
});

after(async () => {
  await session?.stop();
  await client?.stop();
  trust?.cleanup();
});

const configText = () => {
  try {
    return readFileSync(join(session.home, 'config.yaml'), 'utf8');
  } catch {
    return '';
  }
};

// The stored value of a key as the settings store answers it, which is what it read from or
// wrote to "config.yaml".
async function stored(key) {
  const answer = await invoke(browser, 'get_config', { key });
  assert.equal(answer.ok, true, answer.message);
  return answer.value;
}

async function waitForFile(pattern, what) {
  await browser.waitUntil(async () => pattern.test(configText()),
    { timeout: 15000, timeoutMsg: `${what} never reached config.yaml; it holds:\n${configText()}` });
}

// Clicks the element that reads `text`, once there is one: after a reload the side column
// fills its menu only when the next game-state event arrives.
async function clickText(selector, text) {
  await browser.waitUntil(() => browser.execute((s, t) => {
    const element = [...document.querySelectorAll(s)].find((e) => e.textContent.trim() === t);
    element?.click();
    return Boolean(element);
  }, selector, text), { timeout: 30000, timeoutMsg: `no ${selector} reads ${text}` });
}

const settingsEntry = (label) => clickText('.settings-menu .n-menu-item-content', label);
const selectedSettingsEntry = () => browser.execute(() =>
  document.querySelector('.settings-menu .n-menu-item-content--selected')?.textContent.trim() ?? null);

async function reload(path, ready, what) {
  await browser.refresh();
  await browser.waitUntil(async () => (await currentRoute(browser)).path === path && (await ready()),
    { timeout: 30000, timeoutMsg: `after a reload ${what}` });
}

const switchOn = (row) => browser.execute((r) =>
  document.querySelector(`.${r} .n-switch`)?.classList.contains('n-switch--active') ?? null, row);

test('the settings entry opens the automation page with its menu entry highlighted', async () => {
  await clickText('.side-navigation .n-menu-item-content', '设置');
  await browser.waitUntil(async () => (await currentRoute(browser)).path === '/Settings/Automation',
    { timeout: 15000, timeoutMsg: '"/Settings" never showed the automation page' });
  await browser.waitUntil(async () => (await browser.execute(() =>
    document.querySelector('.automation-settings')?.textContent.includes('基本设置'))) === true,
  { timeout: 15000, timeoutMsg: 'the automation page never drew' });
  assert.equal(await selectedSettingsEntry(), '自动化');
  assert.deepEqual(await browser.execute(() => [...document.querySelectorAll('.settings-menu .n-menu-item-content')]
    .map((e) => e.textContent.trim())), ['常规设置', '自动化', '标签管理', '关于我们']);
});

test('a switch and a chosen champion are stored wrapped, and a reload shows them', async () => {
  assert.equal(await switchOn('switch-accept'), false);
  await (await browser.$('.switch-accept .n-switch')).click();
  await waitForFile(/settings\.auto\.acceptMatchSwitch:\s*\n\s+value: true/, 'the accept switch');
  assert.deepEqual(await stored('settings.auto.acceptMatchSwitch'), { value: true });

  // The first champion the pick chooser offers; ids of 0 and below are not offered.
  await (await browser.$('.list-pick .champion-chooser')).click();
  const first = await browser.$('.n-base-select-option');
  await first.waitForDisplayed({ timeout: 10000 });
  const offered = await browser.execute(() => [...document.querySelectorAll('.n-base-select-option')]
    .map((o) => o.textContent.trim()));
  await first.click();
  await browser.waitUntil(async () => ((await stored('settings.auto.pickChampionSlice'))?.value ?? []).length === 1,
    { timeout: 15000, timeoutMsg: 'the pick list was never stored' });
  const [id] = (await stored('settings.auto.pickChampionSlice')).value;
  const options = (await invoke(browser, 'get_champion_options')).value;
  const above0 = options.filter((o) => o.value > 0);
  assert.equal(offered[0], above0[0].label);
  assert.equal(id, above0[0].value);
  await waitForFile(new RegExp(`settings\\.auto\\.pickChampionSlice:\\s*\\n\\s+value:\\s*\\n?\\s*-?\\s*\\[?${id}`),
    'the pick list');

  const shown = () => browser.execute(() => [...document.querySelectorAll('.list-pick .champion-entry')]
    .map((t) => t.textContent.trim()));
  await reload('/Settings/Automation', async () => (await switchOn('switch-accept')) === true &&
    (await shown()).length === 1, 'the switch and the pick list never showed again');
  assert.deepEqual(await shown(), [above0[0].label]);
  assert.equal(await switchOn('switch-start'), false);
  const iconColours = await browser.execute(() => ['accept', 'pick', 'ban', 'start']
    .map((r) => getComputedStyle(document.querySelector(`.switch-${r} .setting-icon`)).color));
  assert.deepEqual(iconColours, ['rgb(32, 128, 240)', 'rgb(24, 160, 88)', 'rgb(208, 48, 80)', 'rgb(32, 128, 240)']);
  await screenshot(browser, join(outDir(), 'settings-automation-dark.png'));
});

test('the count of recent games is stored plain, and a reload shows it', async () => {
  await settingsEntry('常规设置');
  await browser.waitUntil(async () => (await currentRoute(browser)).path === '/Settings/General',
    { timeout: 15000, timeoutMsg: 'the general page never opened' });
  const field = await browser.$('.count-input input');
  await field.waitForDisplayed({ timeout: 10000 });
  assert.equal(await field.getValue(), '4');
  assert.equal(await selectedSettingsEntry(), '常规设置');
  // Two steps up: each one is written.
  const plus = (await browser.$$('.count-input button')).at(-1);
  await plus.click();
  await waitForFile(/^matchHistoryCount: 5$/m, 'the count 5');
  await plus.click();
  await waitForFile(/^matchHistoryCount: 6$/m, 'the count 6');
  assert.equal(await stored('matchHistoryCount'), 6);
  await reload('/Settings/General', async () => (await browser.execute(() =>
    document.querySelector('.count-input input')?.value)) === '6', 'the count never showed 6 again');
  await screenshot(browser, join(outDir(), 'settings-general-dark.png'));
});

test('a rule made in the editor is stored and shows as a tag on the record page', async () => {
  await settingsEntry('标签管理');
  const rows = () => browser.execute(() => [...document.querySelectorAll('.tag-settings tbody tr')]
    .map((r) => [...r.querySelectorAll('td')].map((c) => c.textContent.trim())));
  await browser.waitUntil(async () => (await rows()).length === 6,
    { timeout: 15000, timeoutMsg: 'the six built-in rules never showed' });
  assert.ok((await rows()).every((r) => r[3] === '是'));
  await screenshot(browser, join(outDir(), 'settings-tags-dark.png'));

  await (await browser.$('.new-rule')).click();
  const name = await browser.$('.rule-editor .rule-name input');
  await name.waitForDisplayed({ timeout: 10000 });
  await name.setValue('常驻玩家');
  await (await browser.$('.rule-editor .rule-desc input')).setValue('最近玩了很多局');
  await (await browser.$('.rule-editor .add-condition')).click();
  await browser.waitUntil(async () => (await browser.$$('.rule-editor .condition-row')).length === 1,
    { timeout: 10000, timeoutMsg: 'the condition row never showed' });
  await screenshot(browser, join(outDir(), 'settings-tag-editor-dark.png'));
  await (await browser.$('.rule-editor .editor-save')).click();
  await browser.waitUntil(async () => (await rows()).length === 7,
    { timeout: 15000, timeoutMsg: 'the new rule never showed in the table' });
  assert.deepEqual((await rows())[6].slice(1, 4), ['常驻玩家', '最近玩了很多局', '否']);
  await waitForFile(/常驻玩家/, 'the new rule');

  const configs = await stored('userTags');
  assert.equal(configs.length, 7);
  const mine = configs[6];
  assert.match(mine.id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  assert.equal(mine.scope, 'global');
  assert.deepEqual(mine.triggers, [[{ stat: { metric: 'gameCount', operator: '>', value: 10, championId: null,
    modeFilter: null, modeExclude: null } }]]);

  await clickText('.side-navigation .n-menu-item-content', '战绩');
  const view = await waitForView(browser, (v) => v.tags.includes('常驻玩家'), 'the new tag on the record page');
  assert.ok(view.tags.includes('娱乐'), `the built-in tags stay: ${view.tags}`);
});

test('the three pages in the light theme', async () => {
  await browser.execute(() => document.querySelector('.theme-switch').click());
  await browser.waitUntil(async () => (await stored('theme')) === 'light',
    { timeout: 10000, timeoutMsg: 'the light theme was never stored' });
  for (const [path, file, ready] of [
    ['/Settings/General', 'settings-general-light.png', '.count-input'],
    ['/Settings/Automation', 'settings-automation-light.png', '.list-pick .champion-entry'],
    ['/Settings/Tags', 'settings-tags-light.png', '.tag-settings tbody tr'],
  ]) {
    await browser.execute((p) => { location.hash = `#${p}`; }, path);
    await browser.waitUntil(async () => browser.execute((s) => Boolean(document.querySelector(s)), ready),
      { timeout: 15000, timeoutMsg: `${path} never drew` });
    await screenshot(browser, join(outDir(), file));
  }
});

test('the accept switch makes the program accept a ready check', async () => {
  await browser.execute(() => { location.hash = '#/Settings/Automation'; });
  await browser.waitUntil(async () => (await switchOn('switch-accept')) !== null,
    { timeout: 15000, timeoutMsg: 'the automation page never drew' });
  if (!(await switchOn('switch-accept'))) await (await browser.$('.switch-accept .n-switch')).click();
  await browser.waitUntil(async () => (await stored('settings.auto.acceptMatchSwitch'))?.value === true,
    { timeout: 15000, timeoutMsg: 'the accept switch was never stored on' });
  await fetch(`http://127.0.0.1:${client.control}/phase`, { method: 'PUT', body: 'ReadyCheck' });
  const accepted = async () => (await clientRequests(client)).some((r) =>
    r.method === 'POST' && r.path.replace(/^\/+/, '') === 'lol-matchmaking/v1/ready-check/accept');
  await browser.waitUntil(accepted, { timeout: 15000, timeoutMsg: 'no accept request ever reached the client' });
});

test('a switch whose write fails goes back off on the page and in the program', async () => {
  await browser.execute(() => { location.hash = '#/Settings/Automation'; });
  await browser.waitUntil(async () => (await switchOn('switch-ban')) === false,
    { timeout: 15000, timeoutMsg: 'the ban switch never showed off' });
  const before = configText();
  // A folder where the write's temporary file goes: the file cannot be replaced.
  const blocker = join(session.home, 'config.yaml.tmp');
  mkdirSync(join(blocker, 'inside'), { recursive: true });
  try {
    await (await browser.$('.switch-ban .n-switch')).click();
    await browser.waitUntil(async () => (await browser.execute(() => [...document.querySelectorAll(
      '.n-message__content')].map((m) => m.textContent))).includes('保存失败'),
    { timeout: 15000, timeoutMsg: 'the failed write was never shown' });
    await browser.waitUntil(async () => (await switchOn('switch-ban')) === false,
      { timeout: 15000, timeoutMsg: 'the ban switch stayed on' });
    assert.equal(await stored('settings.auto.banChampionSwitch'), false);
    assert.equal(configText(), before);
  } finally {
    rmSync(blocker, { recursive: true, force: true });
  }
});
