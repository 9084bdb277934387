// Saving a quest where the player chooses, where the browser lets a page
// write a file the player picked (a save dialog): the page writes only
// into the file picked, and remembers it for the visit, so that the next
// dialog opens in the same folder. Whether the file picked already holds
// bytes is said, so that the page asks before replacing it. The browser
// writes into a copy and puts it in place when it is closed, so a write
// that fails leaves the file as it was.

export function fileSaver(win) {
  const supported = Boolean(win) && typeof win.showSaveFilePicker === 'function';
  // The file picked last: the next dialog opens in its folder.
  let last = null;

  // The file the player picks for `name`: {handle, name, size}, size the
  // bytes it already holds; null when the player closes the dialog.
  async function pick(name) {
    const options = { suggestedName: name };
    if (last) options.startIn = last;
    let handle;
    try {
      handle = await win.showSaveFilePicker(options);
    } catch (error) {
      if (error && error.name === 'AbortError') return null;
      throw error;
    }
    last = handle;
    let size = 0;
    try {
      size = (await handle.getFile()).size;
    } catch {
      size = 0;  // not readable: taken as new
    }
    return { handle, name: handle.name, size };
  }

  async function write(picked, bytes) {
    const out = await picked.handle.createWritable();
    try {
      await out.write(bytes);
      await out.close();
    } catch (error) {
      try {
        await out.abort();
      } catch {
        // already closed
      }
      throw error;
    }
  }

  return { supported, pick, write };
}
