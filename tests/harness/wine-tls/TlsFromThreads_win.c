/* A Wine behaviour, shown without any of our code: threads of one process that open TLS
 * connections through WinHTTP at the same moment sometimes fail the handshake.
 * WinHttpSendRequest then fails with ERROR_WINHTTP_SECURE_CHANNEL_ERROR (12157) or
 * ERROR_WINHTTP_SECURE_FAILURE, and WINEDEBUG=warn+secur32,warn+winhttp shows why:
 *   err:secur32:schan_get_object Handle 1(...) is not of type 0x1
 *   warn:winhttp:netconn_secure_connect Failed to initialize security context: 0x80090301
 * or GnuTLS complaining of handshake data that belongs to another connection. Wine
 * 8.0's Schannel (dlls/secur32/schannel.c) keeps its credential and context handles in
 * a table that schan_alloc_handle and schan_free_handle change without a lock, so two
 * threads can be handed the same slot; later Wine versions guard the table with an SRW
 * lock. With the process on one processor its threads take turns and the race is
 * (nearly) gone; that is how the tests start the programs under test
 * (tests/harness/OneProcessor.h).
 *
 * tls_from_threads.exe PORT THREADS ROUNDS [one-processor]: THREADS threads, released
 * together, each make ROUNDS requests, every one in a session and connection of its
 * own (a POST over HTTPS to 127.0.0.1:PORT, certificate errors ignored). Prints each
 * failure; exits 1 if there was one. */
#include <windows.h>
#include <winhttp.h>
#include <stdio.h>
#include <stdlib.h>

static int port;
static int rounds;
static HANDLE go;
static volatile LONG failures;

static void Fail(int thread, const char* step) {
  const DWORD error = GetLastError();
  InterlockedIncrement(&failures);
  printf("thread %d: %s failed, error %lu\n", thread, step, error);
}

static void OneRequest(int thread) {
  static char body[] = "url=http%3A%2F%2Fsite.quenlo.test%2Fa.html";
  DWORD ignore = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID |
                 SECURITY_FLAG_IGNORE_CERT_DATE_INVALID | SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE;
  HINTERNET session = WinHttpOpen(L"tls-from-threads", WINHTTP_ACCESS_TYPE_NO_PROXY, NULL, NULL, 0);
  HINTERNET connection = session ? WinHttpConnect(session, L"127.0.0.1", (INTERNET_PORT)port, 0) : NULL;
  HINTERNET request =
      connection ? WinHttpOpenRequest(connection, L"POST", L"/", NULL, NULL, NULL, WINHTTP_FLAG_SECURE) : NULL;
  if (!request || !WinHttpSetOption(request, WINHTTP_OPTION_SECURITY_FLAGS, &ignore, sizeof ignore)) {
    Fail(thread, "opening the request");
  } else if (!WinHttpSendRequest(request, L"Content-Type: application/x-www-form-urlencoded", (DWORD)-1, body,
                                 sizeof body - 1, sizeof body - 1, 0)) {
    Fail(thread, "WinHttpSendRequest");
  } else if (!WinHttpReceiveResponse(request, NULL)) {
    Fail(thread, "WinHttpReceiveResponse");
  } else {
    char buffer[1024];
    DWORD got = 0;
    while (WinHttpReadData(request, buffer, sizeof buffer, &got) && got) {
    }
  }
  if (request) WinHttpCloseHandle(request);
  if (connection) WinHttpCloseHandle(connection);
  if (session) WinHttpCloseHandle(session);
}

static DWORD WINAPI Worker(LPVOID arg) {
  const int thread = (int)(INT_PTR)arg;
  WaitForSingleObject(go, INFINITE);
  for (int i = 0; i < rounds; ++i) OneRequest(thread);
  return 0;
}

/* One processor of the process's set, picked by the process id. */
static void KeepToOneProcessor(void) {
  DWORD_PTR mine = 0, system = 0, bits;
  int count = 0, pick;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &mine, &system) || !mine) return;
  for (bits = mine; bits; bits &= bits - 1) ++count;
  pick = (int)(GetCurrentProcessId() % (DWORD)count);
  for (bits = mine; bits; bits &= bits - 1) {
    if (pick-- == 0) {
      SetProcessAffinityMask(GetCurrentProcess(), bits & ~(bits - 1));
      return;
    }
  }
}

int main(int argc, char** argv) {
  HANDLE threads[64];
  int count, i;
  if (argc < 4) {
    printf("usage: tls_from_threads PORT THREADS ROUNDS [one-processor]\n");
    return 2;
  }
  port = atoi(argv[1]);
  count = atoi(argv[2]);
  rounds = atoi(argv[3]);
  if (count < 1 || count > 64) return 2;
  if (argc > 4 && !strcmp(argv[4], "one-processor")) KeepToOneProcessor();
  go = CreateEventW(NULL, TRUE, FALSE, NULL);
  for (i = 0; i < count; ++i) threads[i] = CreateThread(NULL, 0, Worker, (LPVOID)(INT_PTR)i, 0, NULL);
  SetEvent(go);
  WaitForMultipleObjects(count, threads, TRUE, INFINITE);
  return failures ? 1 : 0;
}
