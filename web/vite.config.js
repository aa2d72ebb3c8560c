import { defineConfig } from 'vite';

// highlight.js's themes style `.hljs` and its token classes anywhere in the
// page and give the block a background and padding of their own. The page
// takes only the token look from a theme: its rules are scoped to the
// preview's highlighted blocks and cut to colours, weights and styles, so a
// block keeps the page's own background, padding, radius and font.
const TOKEN_LOOK = new Set(['color', 'background-color', 'font-weight', 'font-style']);
const SCOPE = '#preview pre.hljs ';
const scopeCodeTheme = {
  postcssPlugin: 'quillmere-scope-code-theme',
  Once(root) {
    const fromTheme = (node) => /[\\/]highlight\.js[\\/]styles[\\/]/.test(node.source?.input.file ?? '');
    root.walkComments((comment) => {
      if (fromTheme(comment) && !comment.text.startsWith('!')) comment.remove();
    });
    root.walkRules((rule) => {
      if (!fromTheme(rule)) return;
      rule.walkDecls((declaration) => {
        if (!TOKEN_LOOK.has(declaration.prop)) declaration.remove();
      });
      const tokens = rule.selectors.filter((selector) => selector.includes('.hljs-'));
      if (tokens.length === 0 || rule.nodes.length === 0) rule.remove();
      else rule.selectors = tokens.map((selector) => SCOPE + selector);
    });
  },
};

// The shell embeds index.html and the files under /assets/ (the start-up
// script, the preview's renderer loaded after the first paint, one
// stylesheet and the preview's render worker) and serves them under a policy
// that forbids inline scripts, so the build must not emit or inline anything
// else.
//
// The two late scripts keep the names the shell's tests know them by,
// whatever their source files are called.
const LATE_SCRIPTS = {
  'src/preview/renderer.js': 'assets/preview-renderer-[hash].js',
  'src/preview/worker.js': 'assets/render-worker-[hash].js',
};
const lateName = (source) => (chunk) => {
  const id = chunk.facadeModuleId?.replaceAll('\\', '/') ?? '';
  const entry = Object.entries(LATE_SCRIPTS).find(([file]) => id.endsWith('/' + file));
  return entry ? entry[1] : source;
};

export default defineConfig({
  base: '/',
  publicDir: false,
  css: {
    postcss: { plugins: [scopeCodeTheme] },
  },
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    sourcemap: false,
    // No preload helper: the polyfill would be dead weight, and the
    // renderer is loaded late on purpose.
    modulePreload: false,
    // The stylesheet ships with its rules in order and declarations as
    // written; a minifier may merge or rewrite them.
    cssMinify: false,
    assetsInlineLimit: 0,
    reportCompressedSize: false,
    // The scripts are embedded, never downloaded, so their size is no alarm.
    chunkSizeWarningLimit: 1024,
    rollupOptions: {
      output: { chunkFileNames: lateName('assets/[name]-[hash].js') },
    },
  },
  // The worker is a module of its own file, loaded from the page's origin.
  worker: {
    format: 'es',
    rollupOptions: {
      output: { inlineDynamicImports: true, entryFileNames: lateName('assets/[name]-[hash].js') },
    },
  },
  server: {
    host: '127.0.0.1',
    port: 5173,
    strictPort: true,
  },
  test: {
    include: ['test/unit/**/*.test.js'],
    environment: 'node',
  },
});
