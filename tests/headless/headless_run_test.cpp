// zelmor --headless end to end: the command line, the dumps and their shape, the speaker's sound to the
// sample, and the same run giving the same bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/pc/console.h"
#include "platform/media/wav_writer.h"
#include "platform/pc/machine.h"
#include "platform/host/program.h"

namespace zelmor {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty vector rather than an error, so a missing dump
// shows up in the size or emptiness checks of the tests.
std::vector<unsigned char> ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Walks from the last byte down, so the byte at `at` ends up lowest: 44 AC 00 00 gives 0xAC44 =
// 44100. `bytes` may be at most 4, and `at()` throws on a file too short to hold the field, which
// fails the test instead of reading past the end.
uint32_t Le(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b.at(at + static_cast<std::size_t>(i));
  return v;
}
// PNG stores its numbers high byte first: 00 00 02 80 is 640. The bytes are widened to uint32_t
// before the shift, because a byte promoted to int could be shifted into the sign bit.
uint32_t Be32(const std::vector<unsigned char>& b, std::size_t at) {
  return uint32_t{b.at(at)} << 24 | uint32_t{b.at(at + 1)} << 16 | uint32_t{b.at(at + 2)} << 8 | b.at(at + 3);
}

// Just enough of a JSON reader to check that state.json is well formed and to pick its top-level members.
class JsonReader {
 public:
  explicit JsonReader(std::string text) : s_(std::move(text)) {}
  // The members of the top-level object as their raw text; empty if the text is not one valid object.
  std::map<std::string, std::string> TopLevel() {
    // A valid but empty object also gives an empty map, so a caller that must tell the two apart
    // cannot use the map alone. If a key occurs twice, the later value wins.
    std::map<std::string, std::string> members;
    Blank();
    if (!Eat('{')) return {};
    Blank();
    if (Eat('}')) return End() ? members : std::map<std::string, std::string>{};
    do {
      Blank();
      std::string key;
      if (!String(&key)) return {};
      Blank();
      if (!Eat(':')) return {};
      Blank();
      const std::size_t start = i_;
      if (!Value()) return {};
      // The slice starts after the leading blanks and ends before the trailing ones, and is
      // otherwise untouched: a string keeps its quotes, and a nested object keeps its inner
      // spacing. Expected values must be written the same way, such as "\"halt\"".
      members[key] = s_.substr(start, i_ - start);
      Blank();
    } while (Eat(','));
    if (!Eat('}')) return {};
    return End() ? members : std::map<std::string, std::string>{};
  }

 private:
  // Anything but blanks after the closing brace makes the whole text invalid.
  bool End() {
    Blank();
    return i_ == s_.size();
  }
  void Blank() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r')) ++i_;
  }
  // Moves on only when the character matches, so a failed call leaves the position where it was
  // and the caller can try something else.
  bool Eat(char c) {
    if (i_ < s_.size() && s_[i_] == c) return ++i_, true;
    return false;
  }
  // Reads a quoted string, and with a null `out` just skips it. An escape loses its backslash but
  // is not decoded: \n adds the letter n. The skip matters for \", which would otherwise end the
  // string early. A backslash as the last character pushes `i_` past the end, which the bounds
  // checks here and in Eat turn into a failure.
  bool String(std::string* out) {
    if (!Eat('"')) return false;
    while (i_ < s_.size() && s_[i_] != '"') {
      // JSON allows no raw control characters inside a string; they have to be escaped.
      if (static_cast<unsigned char>(s_[i_]) < 0x20) return false;
      if (s_[i_] == '\\') ++i_;
      if (out != nullptr && i_ < s_.size()) *out += s_[i_];
      ++i_;
    }
    return Eat('"');
  }
  // Expects blanks to be skipped already, and leaves `i_` just past the value, which is what
  // TopLevel's slice relies on. Nested values are handled by recursion.
  bool Value() {
    if (i_ >= s_.size()) return false;
    const char c = s_[i_];
    if (c == '"') return String(nullptr);
    // Objects and arrays share this loop; an object just has a key and a colon before each value.
    // A comma must be followed by another element, so [1,] fails when Value meets the bracket.
    if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      ++i_;
      Blank();
      if (Eat(close)) return true;
      do {
        Blank();
        if (c == '{') {
          if (!String(nullptr)) return false;
          Blank();
          if (!Eat(':')) return false;
          Blank();
        }
        if (!Value()) return false;
        Blank();
      } while (Eat(','));
      return Eat(close);
    }
    for (const char* word : {"true", "false", "null"}) {
      // compare() stops at the end of the text, so a cut-off word such as "tru" is unequal and not
      // read out of bounds.
      if (s_.compare(i_, std::strlen(word), word) == 0) return i_ += std::strlen(word), true;
    }
    // A number is taken as a run of digits, signs, points and exponent letters that ends in a
    // digit: 50 and -1.5e3 pass, while "1." and a lone "-" do not. Testing `i_ > start` first
    // keeps the last look from falling on a character before the run.
    const std::size_t start = i_;
    Eat('-');
    while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.' ||
                              s_[i_] == 'e' || s_[i_] == 'E' || s_[i_] == '+' || s_[i_] == '-')) {
      ++i_;
    }
    return i_ > start && std::isdigit(static_cast<unsigned char>(s_[i_ - 1]));
  }

  std::string s_;
  std::size_t i_ = 0;
};

// A run of zelmor --headless with `args` in a fresh directory of its own.
class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named by the process too: other checkouts may run the same tests at the same time.
    dir_ = fs::temp_directory_path() /
           ("zelmor_headless_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(getpid()));
    // The directory is removed but not created, so a test can also check that a run left nothing
    // behind.
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // `args` is taken by value because argv needs writable strings that outlive the call. The
  // program name and --headless go in before any pointer is taken, as inserting moves the strings.
  // The closing null is not counted, just as in main's argv.
  int Run(std::vector<std::string> args, const ProgramHooks& hooks) {
    args.insert(args.begin(), {"zelmor", "--headless"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return RunHeadless(static_cast<int>(args.size()), argv.data(), hooks);
  }
  // The hook is a plain function pointer, so a lambda given here cannot capture; programs that
  // share data with their test do it through globals or statics.
  static ProgramHooks Hooks(void (*program)()) {
    ProgramHooks hooks;
    hooks.program = program;
    return hooks;
  }

  fs::path dir_;
};

// Puts a mark on both screens and sounds 440 Hz for 40 ms, then stays silent 10 ms and ends with code 3.
void ToneProgram() {
  Machine& m = TheMachine();
  m.textBuffer[0] = 'Z';
  m.textBuffer[1] = 0x1E;
  // The very last pixel, index 640 * 349 + 639 = 223999, so the check of the dump's last byte also
  // proves that the page is written whole and in row order.
  m.framebuffer[kScreenWidth * 349 + 639] = 9;
  Sound(440);
  Delay(40);
  NoSound();
  Delay(10);
  Halt(3);
}

TEST_F(HeadlessRun, DumpsHaveTheDocumentedShape) {
  ProgramHooks hooks = Hooks(ToneProgram);
  hooks.gameJson = [] { return std::string(R"({"lives": 6, "name": "bob"})"); };
  ASSERT_EQ(Run({"--dump", (dir_ / "out").string()}, hooks), 3);
  const fs::path out = dir_ / "out";

  const std::vector<unsigned char> state = ReadAll(out / "state.json");
  auto members = JsonReader(std::string(state.begin(), state.end())).TopLevel();
  ASSERT_FALSE(members.empty()) << "state.json is not a JSON object:\n" << std::string(state.begin(), state.end());
  // The machine still holds its final state after the run, so the cursor and the attribute are
  // compared with the live values instead of fixed numbers.
  const Machine& m = TheMachine();
  const std::map<std::string, std::string> expected = {
      {"end", "\"halt\""},
      {"exitCode", "3"},
      {"clockMs", "50"},
      {"mode", "\"text\""},
      {"cursor", "[" + std::to_string(m.cursorCol) + ", " + std::to_string(m.cursorRow) + "]"},
      {"textAttr", std::to_string(m.textAttr)},
      {"speakerHz", "0"},
      {"game", R"({"lives": 6, "name": "bob"})"},
      {"timer", "{}"},
  };
  // Comparing the whole maps also catches a member that is missing or was added.
  EXPECT_EQ(members, expected);

  const auto framebuffer = ReadAll(out / "framebuffer.bin");
  ASSERT_EQ(framebuffer.size(), 640u * 350u);
  EXPECT_EQ(framebuffer.back(), 9);
  const auto text = ReadAll(out / "textbuffer.bin");
  // 80 columns by 25 rows, with a character and an attribute byte for each cell.
  ASSERT_EQ(text.size(), 4000u);
  EXPECT_EQ(text[0], 'Z');
  EXPECT_EQ(text[1], 0x1E);

  const auto png = ReadAll(out / "screen.png");
  const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The 8-byte signature plus the complete IHDR chunk: 4 bytes of length, 4 of type, 13 of data
  // and 4 of checksum. Width and height open the data, at 16 and 20.
  ASSERT_GE(png.size(), 33u);
  EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), png.begin()));
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  EXPECT_EQ(Be32(png, 16), 640u);
  EXPECT_EQ(Be32(png, 20), 350u);

  const auto wav = ReadAll(out / "speaker.wav");
  ASSERT_EQ(wav.size(), 44u + 2205u * 2);  // 50 ms at 44100 Hz
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  // The RIFF size leaves out its own tag and itself, hence 8 less than the file: 4454 - 8 = 4446.
  EXPECT_EQ(Le(wav, 4, 4), wav.size() - 8);
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le(wav, 20, 2), 1u);      // PCM
  EXPECT_EQ(Le(wav, 22, 2), 1u);      // mono
  EXPECT_EQ(Le(wav, 24, 4), 44100u);  // samples per second
  EXPECT_EQ(Le(wav, 34, 2), 16u);     // bits
  EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
  EXPECT_EQ(Le(wav, 40, 4), 2205u * 2);
}

TEST_F(HeadlessRun, EndsOtherThanHaltGiveStatusZeroAndNoExitCode) {
  // The limit falls inside the thirteenth Delay, between 1200 and 1300, so the clock has to stop
  // within a wait. The linger is longer than the limit, so it cannot end the run first.
  ASSERT_EQ(Run({"--until", "1234", "--linger", "5000", "--dump", dir_.string()}, Hooks([] {
                  for (;;) Delay(100);
                })),
            0);
  const auto state = ReadAll(dir_ / "state.json");
  auto members = JsonReader(std::string(state.begin(), state.end())).TopLevel();
  EXPECT_EQ(members["end"], "\"time-limit\"");
  EXPECT_EQ(members["exitCode"], "null");
  EXPECT_EQ(members["clockMs"], "1234");

  // The key is read at clock 0 and the linger runs out at 20, inside the Delay from 18 to 21. The
  // tone is never switched off, so the dump must show it still sounding. This run overwrites the
  // first one's state.json.
  ASSERT_EQ(Run({"--keys", "\"q\"", "--linger", "20", "--dump", dir_.string()}, Hooks([] {
                  ReadKey();
                  Sound(1000);
                  for (;;) Delay(3);
                })),
            0);
  const auto state2 = ReadAll(dir_ / "state.json");
  members = JsonReader(std::string(state2.begin(), state2.end())).TopLevel();
  EXPECT_EQ(members["end"], "\"keys-exhausted\"");
  EXPECT_EQ(members["clockMs"], "20");
  EXPECT_EQ(members["speakerHz"], "1000");
}

// The samples of a mono 16-bit WAV file with the plain 44-byte header.
std::vector<int16_t> Samples(const std::vector<unsigned char>& wav) {
  std::vector<int16_t> samples;
  // Data starts right after the 44-byte header. The cast restores the sign: 0xFFFF becomes -1.
  for (std::size_t at = 44; at + 1 < wav.size(); at += 2) {
    samples.push_back(static_cast<int16_t>(Le(wav, at, 2)));
  }
  return samples;
}

// The lengths of the runs of equal samples.
std::vector<std::size_t> Runs(const std::vector<int16_t>& s, std::size_t from, std::size_t to) {
  // Covers `from` up to but not including `to`. A run already under way at `from` is counted from
  // there: 5 5 7 gives {2, 1}.
  std::vector<std::size_t> runs;
  for (std::size_t i = from; i < to; ++i) {
    if (i == from || s[i] != s[i - 1]) runs.push_back(0);
    ++runs.back();
  }
  return runs;
}

TEST_F(HeadlessRun, SpeakerWavHoldsEachToneToTheSample) {
  ASSERT_EQ(Run({"--dump", dir_.string()}, Hooks(ToneProgram)), 3);
  const auto s = Samples(ReadAll(dir_ / "speaker.wav"));
  ASSERT_EQ(s.size(), 2205u);
  // 40 ms of 440 Hz from clock 0: samples 0 to 1763, half periods of 44100 / 880 = 50.1 samples.
  for (std::size_t i = 0; i < 1764; ++i) ASSERT_NE(s[i], 0) << i;
  for (std::size_t i = 1764; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << i;
  const auto runs = Runs(s, 0, 1764);
  ASSERT_EQ(runs.size(), 36u);  // 35 full half periods and a part of the 36th
  // The last run is left out because NoSound cuts it short.
  for (std::size_t i = 0; i + 1 < runs.size(); ++i) EXPECT_TRUE(runs[i] == 50 || runs[i] == 51) << i;
  EXPECT_GT(s[0], 0);
  // Sample 60 lies in the second half period, so the wave swings equally far to both sides of
  // zero.
  EXPECT_EQ(s[0], -s[60]);
}

TEST(SpeakerWav, ATimelineBecomesSquareWavesBetweenItsEdges) {
  // 1000 Hz from 10 ms to 30 ms, then 4410 Hz (10 samples a period) from 30 ms to the end at 31 ms.
  const fs::path path = fs::temp_directory_path() / ("zelmor_headless_timeline_" + std::to_string(getpid()) + ".wav");
  // Edge times are in microseconds. The two edges at 30'000 leave a silence of no length, which
  // must not put a zero sample between the tones.
  ASSERT_TRUE(WriteSpeakerWav(path.string(), {{10'000, 1000}, {30'000, 0}, {30'000, 4410}}, 31'000));
  const auto s = Samples(ReadAll(path));
  fs::remove(path);
  ASSERT_EQ(s.size(), 1367u);  // floor(31 ms * 44.1)
  for (std::size_t i = 0; i < 441; ++i) ASSERT_EQ(s[i], 0) << i;
  const auto tone = Runs(s, 441, 1323);  // samples floor(10 ms * 44.1) to floor(30 ms * 44.1)
  ASSERT_EQ(tone.size(), 40u);           // 20 periods of 1000 Hz
  for (std::size_t run : tone) EXPECT_TRUE(run == 22 || run == 23);
  // A half period of 4410 Hz is 5 samples; the 44 samples that remain make eight of them and a cut
  // one of 4.
  EXPECT_EQ(Runs(s, 1323, 1367), (std::vector<std::size_t>{5, 5, 5, 5, 5, 5, 5, 5, 4}));
  EXPECT_NE(s[1322], s[1323]);  // the new tone starts on its own edge
}

TEST(SpeakerWav, AStretchFromLaterOnIsTheTailOfTheWholeFile) {
  // Silence, a tone that is sounding where most of the stretches begin, silence, a second tone to the end.
  const std::vector<SpeakerEdge> timeline = {{10'000, 1000}, {50'000, 0}, {60'000, 4410}};
  const int64_t end = 80'000;
  const fs::path path = fs::temp_directory_path() / ("zelmor_headless_tail_" + std::to_string(getpid()) + ".wav");
  ASSERT_TRUE(WriteSpeakerWav(path.string(), timeline, end));
  const auto whole = Samples(ReadAll(path));
  ASSERT_EQ(whole.size(), static_cast<std::size_t>(SampleAt(end)));
  // The starts cover silence, the edge where a tone begins, the middle of a tone, the edge where
  // it stops, and a point 10 microseconds before the end, which is less than one sample's time.
  for (const int64_t from : {int64_t{5'000}, int64_t{10'000}, int64_t{23'456}, int64_t{50'000}, int64_t{79'990}}) {
    ASSERT_TRUE(WriteSpeakerWav(path.string(), timeline, end, from));
    const auto wav = ReadAll(path);
    EXPECT_EQ(Le(wav, 40, 4), wav.size() - 44) << from;  // the header gives the shorter length
    const auto tail = Samples(wav);
    const auto first = static_cast<std::size_t>(SampleAt(from));
    // The match is exact, so a stretch that begins inside a tone must carry on that tone's phase
    // instead of starting a new wave.
    EXPECT_EQ(tail, std::vector<int16_t>(whole.begin() + static_cast<std::ptrdiff_t>(first), whole.end())) << from;
  }
  fs::remove(path);
}

// A run of `gToneCount` tones of 30 ms, 10 s apart, over hours of the virtual clock.
int gToneCount = 0;
void LongToneProgram() {
  for (int i = 0; i < gToneCount; ++i) {
    // Every tone has its own frequency, so a lost or swapped edge shows in speaker.tsv.
    Sound(static_cast<uint16_t>(100 + i));
    Delay(30);
    NoSound();
    // Takes off the tone's 30 ms, so that tone i starts at exactly i * 10 s.
    Delay(10'000 - 30);
  }
}

TEST_F(HeadlessRun, SpeakerTsvHasTheWholeRunAndTheWavItsLastSeconds) {
  struct Case {
    std::vector<std::string> args;
    int tones;  // the run lasts 10 s a tone
    int64_t wavSeconds;
  };
  const Case cases[] = {
      {{}, 360, 60},                       // an hour: its last minute
      {{"--wav-seconds", "5"}, 360, 5},
      {{"--wav-seconds", "0"}, 18, 180},  // the whole run
      {{}, 3, 30},                         // shorter than a minute: the whole run
  };
  for (const Case& c : cases) {
    gToneCount = c.tones;
    // With no keys to wait for, the linger counts from clock 0. 4000 s outlasts the longest run of
    // 3600 s, so the program ends by returning.
    std::vector<std::string> args = {"--linger", "4000000", "--dump", dir_.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_EQ(Run(args, Hooks(LongToneProgram)), 0);
    EXPECT_EQ(fs::file_size(dir_ / "speaker.wav"), 44u + 2u * kWavSampleRate * static_cast<uint64_t>(c.wavSeconds))
        << c.wavSeconds;
    const auto tsv = ReadAll(dir_ / "speaker.tsv");
    std::string expected;
    for (int i = 0; i < c.tones; ++i) {
      // The long long constant is needed: tone 359 starts at 3,590,000,000 microseconds, more than
      // a 32-bit int holds.
      expected += std::to_string(i * 10'000'000ll) + "\t" + std::to_string(100 + i) + "\n";
      expected += std::to_string(i * 10'000'000ll + 30'000) + "\t0\n";
    }
    EXPECT_TRUE(std::string(tsv.begin(), tsv.end()) == expected) << "speaker.tsv is not the run's edges";
  }
  // The last minute is where the whole run's file has it.
  gToneCount = 18;
  ASSERT_EQ(Run({"--linger", "4000000", "--dump", dir_.string()}, Hooks(LongToneProgram)), 0);
  const auto s = Samples(ReadAll(dir_ / "speaker.wav"));
  const std::vector<int16_t> tail(s.end() - 60 * kWavSampleRate, s.end());
  // Writes over the same speaker.wav, which is why the tail was copied out beforehand.
  ASSERT_EQ(Run({"--linger", "4000000", "--wav-seconds", "0", "--dump", dir_.string()}, Hooks(LongToneProgram)), 0);
  const auto whole = Samples(ReadAll(dir_ / "speaker.wav"));
  EXPECT_TRUE(std::vector<int16_t>(whole.end() - 60 * kWavSampleRate, whole.end()) == tail)
      << "the last minute is not the whole run's";
}

// Random pictures and tones, so that every dump depends on the seed.
void NoisyProgram() {
  // Has to come before the first Random, as it brings in the seed that --seed sets.
  Randomize();
  Machine& m = TheMachine();
  for (int i = 0; i < 40; ++i) {
    Sound(static_cast<uint16_t>(100 + Random(3000)));
    Delay(static_cast<uint16_t>(1 + Random(25)));
    m.framebuffer[Random(kScreenWidth * kScreenHeight)] = static_cast<uint8_t>(Random(16));
    m.textBuffer[Random(kTextBufferBytes)] = static_cast<uint8_t>(Random(256));
  }
  NoSound();
}

TEST_F(HeadlessRun, TheSameRunGivesTheSameBytes) {
  const char* files[] = {"state.json", "framebuffer.bin", "textbuffer.bin", "screen.png", "speaker.wav"};
  const auto runOnce = [&](const std::string& name, const char* seed) {
    EXPECT_EQ(Run({"--seed", seed, "--keys", "wait:10 \"ab\"", "--dump", (dir_ / name).string()},
                  Hooks(NoisyProgram)),
              0);
  };
  runOnce("first", "42");
  runOnce("second", "42");
  runOnce("other", "43");
  for (const char* file : files) {
    const auto first = ReadAll(dir_ / "first" / file);
    // Without this, two missing files would both read as empty and count as equal.
    EXPECT_FALSE(first.empty()) << file;
    EXPECT_EQ(first, ReadAll(dir_ / "second" / file)) << file;
  }
  // A different seed must change the sound, or the matches above would prove nothing about the
  // seed.
  EXPECT_NE(ReadAll(dir_ / "first" / "speaker.wav"), ReadAll(dir_ / "other" / "speaker.wav"));
}

TEST_F(HeadlessRun, ABadCommandLineRunsNothing) {
  // Static, so that the captureless lambda can reach it; it is cleared before every case.
  static bool ran;
  const ProgramHooks hooks = Hooks([] { ran = true; });
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--keys", "\"a\" Bogus"}, "line 1, column 5: unknown key \"Bogus\""},
      {{"--keys", "\"a\"", "--keys-file", "x"}, "one key script"},
      {{"--keys-file", (fs::temp_directory_path() / "zelmor_no_such_file").string()}, "cannot read"},
      {{"--seed", "x"}, "--seed"},
      {{"--until", "-5"}, "--until"},
      {{"--linger"}, "--linger needs a value"},
      {{"--wav-seconds", "1.5"}, "--wav-seconds"},
      {{"--frobnicate"}, "unknown option"},
  };
  for (const Case& c : cases) {
    ran = false;
    std::vector<std::string> args = {"--dump", (dir_ / "out").string()};
    // The case's options go last, so that --linger really has no value after it. The valid --dump
    // comes first, and its folder must still not exist afterwards.
    args.insert(args.end(), c.args.begin(), c.args.end());
    ::testing::internal::CaptureStderr();
    const int status = Run(args, hooks);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2) << c.message;
    EXPECT_FALSE(ran) << c.message;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir_ / "out")) << c.message;
  }
}

TEST(Usage, ListsTheOptionsOfBothBackends) {
  const std::string usage = UsageText();
  for (const char* option : {"--headless", "--keys", "--keys-file", "--seed", "--linger", "--until", "--dump",
                             "--wav-seconds", "speaker.tsv", "--scale", "--fullscreen", "--square-pixels",
                             "--integer-scale", "--mute", "--volume", "--help"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

TEST(Usage, EachSystemReadsItsOwnLines) {
  const std::string text = "both\nposix|  ~/.config\nwindows|  %APPDATA%\\zelmor\nboth again\nposix|no end";
  // A marked line for this system loses its mark, and one for the other system goes together with
  // its line break. The last line has no break, and none is added.
  EXPECT_EQ(PerSystemText(text, false), "both\n  ~/.config\nboth again\nno end");
  EXPECT_EQ(PerSystemText(text, true), "both\n  %APPDATA%\\zelmor\nboth again\n");
  // This system's --help keeps none of the marks, and names only its own folders.
  const std::string usage = UsageText();
  EXPECT_EQ(usage.find("posix|"), std::string::npos);
  EXPECT_EQ(usage.find("windows|"), std::string::npos);
  // Looks for the other system's folder name, which must be absent here.
  EXPECT_EQ(usage.find(HostIsWindows() ? "XDG" : "APPDATA"), std::string::npos);
}

}  // namespace
}  // namespace zelmor
