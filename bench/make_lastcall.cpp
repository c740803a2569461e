// Writes a lastcall.bbs of N records for the generator's benchmark: varied lines, names,
// locations, speeds (most in the tallied table, some outside, a few 0) and times, a few
// callers logged on invisibly. Usage: make_lastcall RECORDS PATH. The file is dated a minute
// back, as a BBS leaves it between callers: a run reads it at once, with no wait for a file
// being written.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kRecordBytes = 118;

// A length byte, then the characters without a terminator. The text must fit its field, as nothing
// is cut here; the bytes after it stay zero from the record's initialisation.
void PutText(std::uint8_t* record, std::size_t offset, const std::string& text) {
  record[offset] = static_cast<std::uint8_t>(text.size());
  std::memcpy(record + offset + 1, text.data(), text.size());
}

std::string Time(unsigned minutes) {
  char text[8];
  // Hours wrap at midnight: 1533 minutes, the latest logoff made below, gives 01:33.
  std::snprintf(text, sizeof text, "%02u:%02u", (minutes / 60) % 24, minutes % 60);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_lastcall RECORDS PATH\n");
    return 2;
  }
  long records = std::strtol(argv[1], nullptr, 10);
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr || records < 0) {
    std::perror(argv[2]);
    return 1;
  }
  static const char* const kFirst[] = {"John", "Mary", "Sysop", "Al", "Bartholomew", "Kim"};
  static const char* const kLast[] = {"Smith", "Doe", "Van der Berg-Oldenburger", "Li", "Ng"};
  static const char* const kPlaces[] = {"SomeWhere", "Springfield, IL", "Oslo",
                                        "A Very Long Place Name Beyond Room"};
  static const std::uint16_t kSpeeds[] = {300,   1200,  2400,  9600,  14400, 19200,
                                          28800, 33600, 38400, 57600, 64000, 0};
  std::vector<std::uint8_t> block;
  std::uint32_t seed = 12345;
  for (long i = 0; i < records; ++i) {
    seed = seed * 1103515245u + 12345u;
    std::uint32_t r = seed >> 8;
    std::uint8_t record[kRecordBytes] = {};
    record[0] = static_cast<std::uint8_t>(1 + r % 16);
    PutText(record, 1, std::string(kFirst[r % 6]) + " " + kLast[(r / 7) % 5]);
    PutText(record, 73, std::string(kPlaces[(r / 3) % 4]).substr(0, 25));
    std::uint16_t speed = kSpeeds[(r / 11) % 12];
    record[99] = static_cast<std::uint8_t>(speed & 0xFF);
    record[100] = static_cast<std::uint8_t>(speed >> 8);
    unsigned on = (r / 13) % 1440;
    PutText(record, 105, Time(on));
    PutText(record, 111, Time(on + 5 + r % 90));
    record[117] = (r % 100 == 0) ? 1 : 0;  // logged on invisibly now and then
    block.insert(block.end(), record, record + kRecordBytes);
    if (block.size() >= (1u << 20)) {
      std::fwrite(block.data(), 1, block.size(), out);
      block.clear();
    }
  }
  std::fwrite(block.data(), 1, block.size(), out);
  if (std::fclose(out) != 0) return 1;
  std::error_code error;
  std::filesystem::last_write_time(
      argv[2], std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1), error);
  return 0;
}
