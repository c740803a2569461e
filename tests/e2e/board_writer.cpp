// A busy board's writers of lastcall.bbs, for the end-to-end tests: a node appending its
// callers' records (and one that dies in the middle of a record), a BBS that keeps only its last
// callers and rewrites the file in place, and another BBS's file of records of its own size.
//   board_writer node FILE NODE COUNT PAUSE_MS [CRASH_AFTER_BYTES]
//     appends COUNT records of line NODE, one write each, PAUSE_MS (and up to as much again)
//     apart, printing "OFFSET NAME" for each; with CRASH_AFTER_BYTES it then writes that many
//     bytes of one more record, prints "OFFSET -", and is killed by SIGKILL
//   board_writer rewrite FILE COUNT GAP_MS PAUSE_MS
//     until killed: truncates the file, writes COUNT records GAP_MS apart, waits PAUSE_MS
//   board_writer other FILE SIZE COUNT
//     writes COUNT records of SIZE bytes in another BBS's layout
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

void Sleep(long ms) {
  timespec pause{ms / 1000, ms % 1000 * 1000000};
  while (nanosleep(&pause, &pause) != 0) {
  }
}

// A text as the BBS stores it: its length, the characters, zeros to the field's size.
std::string Field(const std::string& text, std::size_t size) {
  std::string field(size, '\0');
  field[0] = static_cast<char>(text.size());
  field.replace(1, text.size(), text);
  return field;
}

std::string Time(int minutes) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60 % 24, minutes % 60);
  return text;
}

// One caller's record: line, name (72), location (26), speed, 4 unused bytes, log-on time (6),
// log-off time (7, the attribute byte last).
std::string Record(int line, const std::string& name, int n) {
  static const int kSpeeds[] = {2400, 9600, 14400, 28800, 33600};
  const int speed = kSpeeds[n % 5];
  std::string r(1, static_cast<char>(line));
  r += Field(name, 72);
  r += Field("Town " + std::to_string(n * 7 % 90), 26);
  r += static_cast<char>(speed & 0xFF);
  r += static_cast<char>(speed >> 8);
  r += std::string(4, '\0');
  r += Field(Time(420 + 7 * n), 6);
  r += Field(Time(431 + 7 * n), 7);
  return r;
}

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) std::exit(1);
    done += static_cast<std::size_t>(n);
  }
}

// Where the bytes just appended began.
long long AppendedAt(int fd, std::size_t bytes) {
  return static_cast<long long>(lseek(fd, 0, SEEK_CUR)) - static_cast<long long>(bytes);
}

int Node(const char* file, int node, int count, long pauseMs, long crashAfter) {
  std::srand(static_cast<unsigned>(node * 7919 + getpid()));
  for (int i = 0; i < count; ++i) {
    Sleep(pauseMs + std::rand() % (pauseMs + 1));
    const std::string name = "Node " + std::to_string(node) + " caller " + std::to_string(i);
    const std::string record = Record(node, name, node * 100 + i);
    // Opened for each caller, as a node's BBS does at log-off.
    int fd = open(file, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0) return 1;
    WriteAll(fd, record);
    std::printf("%lld %s\n", AppendedAt(fd, record.size()), name.c_str());
    std::fflush(stdout);
    close(fd);
  }
  if (crashAfter <= 0) return 0;
  Sleep(pauseMs);
  const std::string record = Record(node, "Node " + std::to_string(node) + " lost", node * 100);
  int fd = open(file, O_WRONLY | O_APPEND);
  if (fd < 0) return 1;
  WriteAll(fd, record.substr(0, static_cast<std::size_t>(crashAfter)));
  std::printf("%lld -\n", AppendedAt(fd, static_cast<std::size_t>(crashAfter)));
  std::fflush(stdout);
  raise(SIGKILL);
  return 1;
}

int Rewrite(const char* file, int count, long gapMs, long pauseMs) {
  for (;;) {
    int fd = open(file, O_WRONLY | O_TRUNC | O_CREAT, 0644);
    if (fd < 0) return 1;
    for (int i = 0; i < count; ++i) {
      if (i > 0) Sleep(gapMs);
      WriteAll(fd, Record(1 + i % 4, "Recent caller " + std::to_string(i), i));
    }
    close(fd);
    Sleep(pauseMs);
  }
}

// Line, name, place, speed, log-on and log-off times, zeros to the record's size.
int Other(const char* file, std::size_t size, int count) {
  static const char* const kNames[] = {"Marta Kowalczyk", "Jens Albrecht",   "Rosa Delgado",
                                       "Tom Whitfield",   "Pieter van Dijk", "Sysop",
                                       "Anna Lindqvist",  "Giorgos Papadakis"};
  static const char* const kTowns[] = {"Gdynia, Poland", "Kiel, Germany", "Valencia, Spain",
                                       "Leeds, UK",      "Utrecht, NL",   "Malmo, Sweden"};
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    std::string r(1, static_cast<char>(1 + i % 4));
    r += Field(kNames[i % 8], 36) + Field(kTowns[i * 7 % 6], 26);
    const int speed = i % 2 ? 14400 : 2400;
    r += static_cast<char>(speed & 0xFF);
    r += static_cast<char>(speed >> 8);
    r += Field(Time(420 + 13 * i), 6) + Field(Time(437 + 13 * i), 6);
    r.resize(size, '\0');
    bytes += r;
  }
  int fd = open(file, O_WRONLY | O_TRUNC | O_CREAT, 0644);
  if (fd < 0) return 1;
  WriteAll(fd, bytes);
  close(fd);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "node" && (argc == 6 || argc == 7)) {
    return Node(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atol(argv[5]),
                argc == 7 ? std::atol(argv[6]) : 0);
  }
  if (mode == "rewrite" && argc == 6) {
    return Rewrite(argv[2], std::atoi(argv[3]), std::atol(argv[4]), std::atol(argv[5]));
  }
  if (mode == "other" && argc == 5) {
    return Other(argv[2], static_cast<std::size_t>(std::atoi(argv[3])), std::atoi(argv[4]));
  }
  std::fprintf(stderr, "usage: board_writer node|rewrite|other ...\n");
  return 2;
}
