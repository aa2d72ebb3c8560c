import { defineConfig } from 'vite';

// The shell embeds index.html and the files under /assets/ (the start-up
// script, the preview's renderer loaded after the first paint, one
// stylesheet and the preview's render worker) and serves them under a policy
// that forbids inline scripts, so the build must not emit or inline anything
// else.
export default defineConfig({
  base: '/',
  publicDir: false,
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
  },
  // The worker is a module of its own file, loaded from the page's origin.
  worker: {
    format: 'es',
    rollupOptions: {
      output: { inlineDynamicImports: true },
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
