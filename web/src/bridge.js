// The page's only road to the machine: named commands over the host bridge
// that the desktop shell installs on the window.

// Shown in the status line when the page runs in an ordinary browser, where
// no command can reach the native side.
export const PREVIEW_NOTICE = '开发预览：请在 Quillmere 桌面应用窗口中打开、保存文件和查看本地图片。';

function hostBridge() {
  return typeof window === 'undefined' ? undefined : window.quillmereHost;
}

// False in an ordinary browser, where no command can reach the native side.
export function hasHostBridge() {
  return hostBridge() !== undefined;
}

// Sends one command over the host bridge; settles as the bridge's promise does.
// Expects the bridge to be present.
export async function invokeCommand(name, args = {}, options) {
  return hostBridge().invoke(name, args, options);
}

// The entry the rest of the page uses. Outside the shell it explains in the
// status line why nothing happens and resolves with null.
export async function callCommand(name, args) {
  if (hostBridge()) {
    return invokeCommand(name, args);
  }
  const status = document.getElementById('status');
  if (status) status.textContent = PREVIEW_NOTICE;
  return null;
}
