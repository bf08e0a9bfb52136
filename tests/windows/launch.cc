// Starts a program as the Windows tests need, waits for it and exits with
// its status:
//
//   launch.exe --no-handles PROGRAM [ARGUMENT...]
//   launch.exe --own-console [--input FILE] PROGRAM [ARGUMENT...]
//
// --no-handles starts it with no standard handles at all, as a program
// started by a window or a service may be. --own-console gives it a console
// of its own (CREATE_NEW_CONSOLE, as Explorer does for a file dropped on a
// program), its standard input FILE when one is given. Then, when the
// program has not ended after kPatience, it is taken to wait for Enter: the
// launcher attaches to its console, prints what the window shows after the
// line "waited:", and types Enter into it; a program that ends by itself
// gets the line "ended by itself". Status 125 for a wrong command line,
// 126 when the program cannot be started, 124 when it does not end after
// Enter.

#include <windows.h>

#include <string>

namespace {

const DWORD kPatience = 5000;  // milliseconds

// `argument` quoted for a command line as the C runtime splits it.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

// Writes `text` as UTF-8 to `out`.
void Say(HANDLE out, const std::wstring& text) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                        nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0], bytes,
                      nullptr, nullptr);
  DWORD written = 0;
  WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

// The lines the console's window shows, each without its trailing blanks.
std::wstring Screen() {
  HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info;
  std::wstring shown;
  if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info))
    return shown;
  const DWORD width = static_cast<DWORD>(info.dwSize.X);
  std::wstring row(width, L' ');
  for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, &row[0], width, COORD{0, y}, &read);
    const size_t end = row.find_last_not_of(L' ', read == 0 ? 0 : read - 1);
    if (end != std::wstring::npos)
      shown.append(row, 0, end + 1);
    shown += L'\n';
  }
  CloseHandle(screen);
  return shown;
}

// Types Enter into the console.
void TypeEnter() {
  HANDLE keys = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  INPUT_RECORD press[2] = {};
  for (int i = 0; i < 2; ++i) {
    press[i].EventType = KEY_EVENT;
    press[i].Event.KeyEvent.bKeyDown = i == 0;
    press[i].Event.KeyEvent.wRepeatCount = 1;
    press[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
    press[i].Event.KeyEvent.uChar.UnicodeChar = L'\r';
  }
  DWORD written = 0;
  WriteConsoleInputW(keys, press, 2, &written);
  CloseHandle(keys);
}

// Waits for a program in a console of its own, as the header says.
DWORD Watch(HANDLE program, DWORD id, HANDLE out) {
  if (WaitForSingleObject(program, kPatience) == WAIT_OBJECT_0) {
    Say(out, L"ended by itself\n");
  } else {
    FreeConsole();
    if (AttachConsole(id)) {
      Say(out, L"waited:\n" + Screen());
      TypeEnter();
      FreeConsole();
    }
    if (WaitForSingleObject(program, kPatience) != WAIT_OBJECT_0) {
      TerminateProcess(program, 124);
      WaitForSingleObject(program, INFINITE);
    }
  }
  DWORD status = 127;
  GetExitCodeProcess(program, &status);
  return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool own = argc >= 3 && std::wstring(argv[1]) == L"--own-console";
  if (argc < 3 || (!own && std::wstring(argv[1]) != L"--no-handles"))
    return 125;
  int first = 2;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  if (!own) {
    startup.dwFlags = STARTF_USESTDHANDLES;
  } else if (argc >= 5 && std::wstring(argv[2]) == L"--input") {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = CreateFileW(argv[3], GENERIC_READ, FILE_SHARE_READ, &inherited,
                                    OPEN_EXISTING, 0, nullptr);
    first = 4;
  }
  std::wstring command;
  for (int i = first; i < argc; ++i)
    command += (i > first ? L" " : L"") + Quoted(argv[i]);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, startup.hStdInput != nullptr,
                      own ? CREATE_NEW_CONSOLE : 0, nullptr, nullptr, &startup, &process))
    return 126;
  DWORD status = 127;
  if (own) {
    status = Watch(process.hProcess, process.dwProcessId, out);
  } else {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &status);
  }
  return static_cast<int>(status);
}
