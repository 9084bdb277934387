// A document in small for node tests of what the page's modules do with
// elements: attributes, listeners (with an AbortSignal), children, focus,
// a text area's selection, and the clicks made. Only what those modules
// use; installed as globalThis.document by the tests that need it.

class FakeElement {
  constructor(doc, tag) {
    this.ownerDocument = doc;
    this.tagName = tag.toUpperCase();
    this.attributes = new Map();
    this.listeners = [];
    this.children = [];
    this.parent = null;
    this.valueText = '';
    this.checked = false;
    this.readOnly = false;
    this.scrollHeight = 0;
    this.scrollTop = 0;
    this.selection = null;
    const classes = new Set();
    this.classList = { add: (c) => classes.add(c), remove: (c) => classes.delete(c), contains: (c) => classes.has(c) };
  }

  // Setting a field's value puts the caret at its end, as browsers do.
  get value() { return this.valueText; }
  set value(v) {
    this.valueText = String(v);
    this.selection = [this.valueText.length, this.valueText.length];
  }

  get id() { return this.attributes.get('id') ?? ''; }
  setAttribute(name, value) { this.attributes.set(name, String(value)); }
  getAttribute(name) { return this.attributes.has(name) ? this.attributes.get(name) : null; }
  removeAttribute(name) { this.attributes.delete(name); }
  getAttributeNames() { return [...this.attributes.keys()]; }

  addEventListener(type, listener, options = {}) {
    if (options.signal?.aborted) return;
    const entry = { type, listener };
    this.listeners.push(entry);
    options.signal?.addEventListener('abort', () => { this.listeners = this.listeners.filter((l) => l !== entry); });
  }

  // Calls the listeners of `type` with an event of these fields; the event.
  dispatch(type, fields = {}) {
    const event = { type, target: this, defaultPrevented: false, preventDefault() { this.defaultPrevented = true; }, ...fields };
    for (const { listener } of this.listeners.filter((l) => l.type === type)) listener(event);
    return event;
  }

  append(...nodes) {
    for (const n of nodes) {
      const node = typeof n === 'string' ? { data: n, parent: null } : n;
      if (node instanceof FakeElement) node.remove();
      node.parent = this;
      this.children.push(node);
    }
  }

  replaceChildren(...nodes) {
    for (const c of this.children) c.parent = null;
    this.children = [];
    this.append(...nodes);
  }

  remove() {
    if (!this.parent) return;
    this.parent.children = this.parent.children.filter((c) => c !== this);
    this.parent = null;
  }

  get isConnected() {
    for (let e = this; e; e = e.parent) if (e === this.ownerDocument.body || e === this.ownerDocument.head) return true;
    return false;
  }

  get textContent() { return this.children.map((c) => (c instanceof FakeElement ? c.textContent : c.data)).join(''); }
  set textContent(text) { this.replaceChildren(String(text)); }

  focus() { this.ownerDocument.activeElement = this; }
  click() {
    this.clickedInDocument = this.isConnected;
    this.ownerDocument.clicked.push(this);
    this.dispatch('click');
  }
  setSelectionRange(start, end) { this.selection = [start, end]; }
}

export function fakeDocument() {
  const doc = { clicked: [] };
  doc.createElement = (tag) => new FakeElement(doc, tag);
  doc.body = doc.createElement('body');
  doc.head = doc.createElement('head');
  doc.activeElement = doc.body;
  doc.getElementById = (id) => {
    const look = (e) => {
      if (!(e instanceof FakeElement)) return null;
      if (e.id === id) return e;
      for (const c of e.children) {
        const found = look(c);
        if (found) return found;
      }
      return null;
    };
    return look(doc.head) || look(doc.body);
  };
  return doc;
}
