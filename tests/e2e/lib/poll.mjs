// Waiting for the window by polling: the scenarios never sleep a fixed time,
// they ask again until the state is there or a generous limit runs out.

export const DEFAULT_LIMIT_MS = 60_000;

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Calls `probe` until it gives a truthy value and returns that value. `probe`
// may throw while the state is not there yet; the last error is reported
// when the limit runs out.
export async function waitFor(what, probe, { limitMs = DEFAULT_LIMIT_MS, everyMs = 50 } = {}) {
  const deadline = Date.now() + limitMs;
  let lastError;
  let lastValue;
  for (;;) {
    try {
      lastValue = await probe();
      if (lastValue) return lastValue;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > deadline) {
      const why = lastError ? `; last error: ${lastError.message}` : `; last value: ${JSON.stringify(lastValue)}`;
      throw new Error(`timed out after ${limitMs} ms waiting for ${what}${why}`);
    }
    await pause(everyMs);
  }
}
