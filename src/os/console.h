// What zelvik does when it is started with a console of its own, as a
// double click in Explorer starts it: a window opens, the program runs and
// the window closes before anything in it can be read. When the program
// is the only one on its console and that console is the keyboard and the
// screen, it says at the end what it is and how to use it, and waits for a
// key. Started from a prompt (cmd, PowerShell, a terminal), through pipes
// or redirections, nothing changes. Outside Windows this does nothing.
#ifndef ZELVIK_CONSOLE_H_
#define ZELVIK_CONSOLE_H_

// The decision, from what the system says: how many processes share the
// console (0 when there is none), and whether standard input and output
// are that console.
inline bool console_hint_wanted(unsigned long console_processes, bool input_is_console, bool output_is_console) {
  return console_processes == 1 && input_is_console && output_is_console;
}

// What the window says before it waits for a key.
inline const char* console_hint_text() {
  return "\r\n"
         "zelvik is a command-line program: it is started from a command prompt,\r\n"
         "not with a double click.\r\n"
         "\r\n"
         "- To make a quest with forms instead, open zelvik-editor.html, in the\r\n"
         "  same folder as zelvik.exe, with a double click.\r\n"
         "- To open a command prompt in this folder: in the File Explorer window\r\n"
         "  of the folder, click the address bar, type cmd and press Enter. Then\r\n"
         "  type, for example:\r\n"
         "      zelvik.exe -3 Quete.pat examples\\sets.txt examples\\quest.txt\r\n"
         "  README.md, beside zelvik.exe, tells you more.\r\n"
         "\r\n"
         "Press any key to close this window.\r\n";
}

// Called first in main: on Windows, when console_hint_wanted holds for
// this process, arranges that the hint is shown and a key awaited when
// the program ends.
void os_console_hint_at_exit();

#endif  // ZELVIK_CONSOLE_H_
