// Builds floor-entry.js into one script text: 'es' for a module the page
// loads, 'iife' for a script run as it is (it sets window.floorRenderer).
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';

const WEB_DIR = fileURLToPath(new URL('..', import.meta.url));

export async function buildFloor(format = 'es') {
  const dir = await mkdtemp(join(tmpdir(), 'quillmere-floor-'));
  await build({
    root: WEB_DIR,
    configFile: false,
    logLevel: 'warn',
    build: {
      outDir: dir,
      emptyOutDir: true,
      lib: { entry: join(WEB_DIR, 'bench/floor-entry.js'), formats: [format], name: 'floor', fileName: () => 'floor.js' },
    },
  });
  const script = await readFile(join(dir, 'floor.js'), 'utf8');
  await rm(dir, { recursive: true, force: true });
  return script;
}
