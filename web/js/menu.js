// A menu button: a button that opens a list of commands (an ARIA menu),
// worked with the keyboard as a menu is: Enter, Space or Down opens it on
// its first command, Up on its last; Up and Down move, Home and End go to
// the ends, a letter to the next command that starts with it; Enter or
// Space runs one, Escape closes the menu; either way the focus goes back
// to the button. Tab, or a click elsewhere, closes it.

import { el } from './dom.js';

// `items`: [{label, run}] and '-' for a line between groups.
export function menuButton({ id, label, items, className = '' }) {
  const menuId = `${id}-menu`;
  const button = el('button', { type: 'button', id, class: `menu-button ${className}`.trim(), 'aria-haspopup': 'menu', 'aria-expanded': 'false', 'aria-controls': menuId }, label, el('span', { class: 'menu-sign', 'aria-hidden': 'true' }, ' ▾'));
  const commands = [];
  const menu = el('ul', { id: menuId, role: 'menu', 'aria-label': label, class: 'menu', hidden: true });
  for (const item of items) {
    if (item === '-') {
      menu.append(el('li', { role: 'separator' }));
      continue;
    }
    const command = el('li', { role: 'menuitem', tabindex: '-1', onclick: () => choose(item) }, item.label);
    commands.push(command);
    menu.append(command);
  }
  const isOpen = () => button.getAttribute('aria-expanded') === 'true';
  const open = (at) => {
    menu.hidden = false;
    button.setAttribute('aria-expanded', 'true');
    commands[(at + commands.length) % commands.length]?.focus();
  };
  const close = (focusButton = true) => {
    if (!isOpen()) return;
    menu.hidden = true;
    button.setAttribute('aria-expanded', 'false');
    if (focusButton) button.focus();
  };
  function choose(item) {
    close();
    item.run();
  }
  button.addEventListener('click', () => (isOpen() ? close() : open(0)));
  button.addEventListener('keydown', (e) => {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      open(e.key === 'ArrowDown' ? 0 : -1);
    }
  });
  menu.addEventListener('keydown', (e) => {
    const at = commands.indexOf(document.activeElement);
    const go = (i) => commands[(i + commands.length) % commands.length].focus();
    if (e.key === 'ArrowDown') go(at + 1);
    else if (e.key === 'ArrowUp') go(at - 1);
    else if (e.key === 'Home') go(0);
    else if (e.key === 'End') go(-1);
    else if (e.key === 'Escape') close();
    else if (e.key === 'Enter' || e.key === ' ') {
      if (at >= 0) commands[at].click();
    } else if (e.key === 'Tab') {
      close(false);
      return;
    } else if (e.key.length === 1 && /\S/.test(e.key)) {
      const letter = e.key.toLowerCase();
      const order = [...commands.slice(at + 1), ...commands.slice(0, at + 1)];
      order.find((c) => c.textContent.toLowerCase().startsWith(letter))?.focus();
    } else {
      return;
    }
    e.preventDefault();
  });
  // Leaving the menu and its button closes it.
  const box = el('div', { class: 'menu-box' }, button, menu);
  box.addEventListener('focusout', (e) => {
    if (!box.contains(e.relatedTarget)) close(false);
  });
  return box;
}
