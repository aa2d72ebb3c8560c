// Preview stage: loading the renderer.
//
// The preview's renderer is a script of its own, loaded once the page is on
// screen: markdown-it and highlight.js are half the page's script, and
// compiling and setting them up before the first paint would keep the
// editor from the screen for something only read mode needs. Read mode
// entered before the load is done waits for it (view.js).

let loading = null;
let loaded = null;

// The renderer module (renderer.js); the load starts at the first
// ask, and a failed load is tried again at the next.
export function loadRenderer() {
  loading ??= import('./renderer.js').then(
    (module) => {
      loaded = module;
      return module;
    },
    (error) => {
      loading = null;
      throw error;
    },
  );
  return loading;
}

// The renderer module if it has come in, else null.
export function loadedRenderer() {
  return loaded;
}

// Starts the load once the first frame is on screen, unless something asked
// for it sooner: the second frame's callback comes only after the first
// frame was handed to the screen, so compiling the renderer does not compete
// with drawing it. `then` follows a load that succeeded. A failure here is
// met again by the first render.
export function loadRendererAfterFirstPaint(then = () => {}) {
  requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(() => loadRenderer().then(then, () => {}), 0)));
}
