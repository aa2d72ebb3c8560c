import { describe, expect, test } from 'vitest';
import { pageSuite, pageView, setEditorText } from './harness.js';

const { start } = pageSuite();

describe('outside the shell', () => {
  test.each([['#open'], ['#save']])('%s shows the preview notice and changes nothing else', async (button) => {
    const page = await start({ host: false });
    await setEditorText(page, 'text');
    const before = await pageView(page);
    await page.click(button);
    await page.waitForFunction(() => document.getElementById('status').textContent !== '就绪');
    const after = await pageView(page);
    expect(after.status).toMatch(/^开发预览：\S/);
    expect(after.status).not.toContain('\n');
    expect({ ...after, status: before.status }).toEqual(before);
  });
});
