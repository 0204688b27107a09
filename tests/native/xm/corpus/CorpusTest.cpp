// Every corpus file rendered by xmrender and by openmpt123 and judged with
// the spectral similarity: against FastTracker 2's recording on the right
// channel of most OpenMPT tests, left against right for libxmp's FT2 tests
// written to sound alike on both sides, against openmpt123 for the songs and
// a few tests, by the level and place of the notes over time for two more,
// and for silence where a test's title or design asks for it.
#include "tests/native/xm/corpus/RecordedScores.h"
#include "tests/native/xm/corpus/Renders.h"
#include "tests/native/xm/corpus/SpectralSimilarity.h"
#include "tests/native/xm/corpus/Stretches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <limits>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr double kFt2MeanFloor = 0.968;  // libopenmpt's mean over these tests
constexpr double kBelowOpenmptAllowed = 0.02;
constexpr double kAgainstOpenmptFloor = 0.96;
constexpr double kDurationMs = 50;
constexpr double kSilentDbfs = -60;
constexpr double kHardRightDb = 6;            // right louder than left in every sounding 10 ms
constexpr double kDesignedAlikeFloor = 0.99;  // left against right where FT2 plays both sides alike

enum class Judge {
    LeftAgainstRight,  // left: the player's output, right: FT2's recording
    AgainstOpenmpt,    // no recording, and left and right differ by design
    HardRight,         // every note should sound on the right
    Song,
    Silent,  // built to cancel out when played right, though the title does not say so
    // built to cancel out frame for frame when played right: silent at the
    // nearest frame, while interpolation blends the two sides differently
    SilentAtNearest,
    LeftAgainstRightWithoutRamp,  // as LeftAgainstRight, where FT2's own ramping changes the right side
    // libxmp's FT2 tests: the same events written two ways, one channel on
    // each side, so that FT2 plays left and right alike (their instrument
    // texts say "Left = Right")
    DesignedAlike,
    Stretches,  // judged by the level and place of its notes over time
};

struct Exception {
    const char* file;
    Judge judge;
    const char* why;
};
const Exception kExceptions[] = {
    {"FT2PanLaw.xm", Judge::AgainstOpenmpt, "notes placed across the stereo field to show the pan law"},
    {"PanSustainRelease.xm", Judge::Silent,
     "no recording on the right: two phase-inverted squares whose panning (envelope sustain, key-off, "
     "volume-column panning) agrees at every tick under FT2's rules, so they cancel; libopenmpt leaves "
     "rows 4-5, 12, 20-21 and 28 sounding, so it is no reference here"},
    {"BidiPrecision.xm", Judge::SilentAtNearest,
     "\"Shouldn't phase!\": two channels in opposite phase that cancel frame for frame only while every "
     "ping-pong turn falls where FT2 puts it, so a turn one frame off is heard; both sides are ours, so "
     "left against right cannot tell. Interpolation reads the frames round a turn differently on the two "
     "channels, so it is judged at the nearest frame (libopenmpt: -84 dBFS there, -41 dBFS at linear)"},
    {"SetEnvPos.xm", Judge::AgainstOpenmpt, "Lxx moves a panning envelope, so the channels differ"},
    {"PanMemory.xm", Judge::HardRight,
     "all its notes should sound hard right; libopenmpt treats this file (saved by an old OpenMPT) "
     "with older panning rules and centres the first note, so it is no reference here"},
    {"GlobalVolume.xm", Judge::LeftAgainstRightWithoutRamp,
     "the recording's own channel carries the Gxx commands, so FT2 ramps the recording over a whole "
     "tick at each change, while the notes on the left start and stop in 5 ms"},
    {"ft2_no_note_ins_envelope.xm", Judge::AgainstOpenmpt,
     "eight centred melodies with lone instrument numbers, which FT2 applies to the playing instrument "
     "and its envelope; no left-right design, and libopenmpt follows FT2 here"},
    {"milky.xm", Judge::Song, "song"},
    {"slumberjack.xm", Judge::Song, "song"},
};

// Files that miss a check for a proven cause outside the engine. They are
// reported instead of failing; one that passes again is reported too.
struct KnownMiss {
    const char* file;
    const char* check;
    const char* why;
};
constexpr char kLeftRightCheck[] = "L/R within 0.02 of libopenmpt";
constexpr char kSlowRecording[] =
    "FT2's recording, relative note 29 finetune -28, plays 4/1536 octave slow under FT2's finetune rule, "
    "which libopenmpt skips for files of OpenMPT before 1.22.07.19";
const KnownMiss kKnownMisses[] = {
    {"NoteOff2.xm", kLeftRightCheck, kSlowRecording},
    {"RetrigTick0.xm", kLeftRightCheck, kSlowRecording},
    {"finetune.xm", kLeftRightCheck, kSlowRecording},
    {"keyoff+instr.xm", kLeftRightCheck, kSlowRecording},
};

const KnownMiss* KnownMissOf(const std::string& file, const char* check) {
    for (const KnownMiss& m : kKnownMisses)
        if (file == m.file && std::string(check) == m.check) return &m;
    return nullptr;
}

// What FT2 plays in tests of one centred channel, worked out from their
// patterns.
struct StretchTest {
    const char* file;
    const char* why;
    std::vector<Stretch> stretches;
};
const StretchTest kStretchTests[] = {
    {"ft2_k00_defaults.xm",
     "rows of 0.12 s: 800 puts row 1 hard left; an instrument number beside K00 (rows 2 and 4) brings back "
     "the sample's centre panning and volume 22; 8FF puts row 3 right; the fadeout that the key-off of row 2 "
     "starts is not restarted by row 4, so it is silent from 0.68 s",
     {{0.14, 0.23, Heard::LeftOnly},
      {0.26, 0.35, Heard::Centred},
      {0.38, 0.47, Heard::RightLouder},
      {0.50, 0.59, Heard::Centred},
      {0.70, 0.96, Heard::Silent}}},
    {"ft2_note_invalid_subins.xm",
     "rows of 0.156 s: F-4 and above map to an empty sample, which stops the voice: C-4 sounds in rows 0 "
     "and 4, the F-4 of rows 1 and 5 and everything after them is silent",
     {{0.02, 0.15, Heard::Sounding},
      {0.18, 0.62, Heard::Silent},
      {0.65, 0.77, Heard::Sounding},
      {0.80, 1.25, Heard::Silent}}},
};

const StretchTest* StretchTestOf(const std::string& file) {
    for (const StretchTest& t : kStretchTests)
        if (file == t.file) return &t;
    return nullptr;
}

Judge JudgeOf(const std::string& file) {
    for (const Exception& e : kExceptions)
        if (file == e.file) return e.judge;
    if (StretchTestOf(file)) return Judge::Stretches;
    return file.rfind("ft2_", 0) == 0 ? Judge::DesignedAlike : Judge::LeftAgainstRight;
}

const char* JudgeName(Judge j) {
    switch (j) {
    case Judge::LeftAgainstRight: return "L/R";
    case Judge::AgainstOpenmpt: return "mpt";
    case Judge::HardRight: return "right";
    case Judge::Song: return "song";
    case Judge::Silent: return "quiet";
    case Judge::SilentAtNearest: return "quietn";
    case Judge::LeftAgainstRightWithoutRamp: return "L/R-r";
    case Judge::DesignedAlike: return "L=R";
    case Judge::Stretches: return "shape";
    }
    return "?";
}

std::string Title(const std::string& module) {
    char title[21] = {};
    std::ifstream in(module, std::ios::binary);
    in.seekg(17);
    in.read(title, 20);
    return title;
}

bool TitleAsksForSilence(std::string title) {
    std::transform(title.begin(), title.end(), title.begin(), [](unsigned char c) { return std::tolower(c); });
    return title.find("should remain silent") != std::string::npos ||
           title.find("should stay silent") != std::string::npos;
}

// Smallest right-minus-left level over the 10 ms windows where the render sounds.
double MinRightOverLeftDb(const StereoSignal& s) {
    const size_t width = 480;
    double least = std::numeric_limits<double>::quiet_NaN();
    for (size_t start = 0; start + width <= s.Frames(); start += width) {
        double pl = 0, pr = 0;
        for (size_t i = start; i < start + width; ++i) pl += s.left[i] * s.left[i], pr += s.right[i] * s.right[i];
        if (std::sqrt((pl + pr) / (2.0 * width)) <= 0.001) continue;
        double db = pl > 0 ? 10 * std::log10(pr / pl) : std::numeric_limits<double>::infinity();
        if (!(db >= least)) least = db;
    }
    return least;
}

struct Row {
    std::string file, title;
    Judge judge = Judge::LeftAgainstRight;
    bool silent = false;
    std::string error;                                                // empty when every render was made and read
    Similarity oursLr, oursNoRampLr, openmptLr, vsNearest, vsLinear;  // ours with FT2's ramping unless named
    double oursSeconds = 0, oursLinearSeconds = 0, openmptSeconds = 0, openmptLinearSeconds = 0;
    double oursDb = 0, oursLinearDb = 0, openmptDb = 0;
    double oursRightOverLeft = 0, openmptRightOverLeft = 0;
    std::vector<std::string> stretchMisses;  // Stretches only
};

bool Load(const RenderResult& render, StereoSignal& signal, std::string& error) {
    if (!render.error.empty()) {
        error = render.error;
        return false;
    }
    return ReadWav(render.wav, signal, error);
}

Row Measure(const std::string& module) {
    const std::string scratch = CORPUS_SCRATCH;
    Row row;
    row.file = fs::path(module).filename().string();
    row.title = Title(module);
    row.judge = JudgeOf(row.file);
    row.silent = TitleAsksForSilence(row.title) || row.judge == Judge::Silent || row.judge == Judge::SilentAtNearest;
    // --seconds only guards against a render that would never end.
    const std::vector<std::string> nearest = {"--interp", "nearest", "--seconds", "420"};
    const std::vector<std::string> nearestNoRamp = {"--interp", "nearest", "--no-ramp", "--seconds", "420"};
    const std::vector<std::string> linear = {"--interp", "linear", "--seconds", "420"};
    StereoSignal ours, openmpt;
    if (!Load(RenderWithXmrender(XMRENDER_PROGRAM, module, nearestNoRamp, "xmrender-nearest-noramp", scratch), ours,
              row.error))
        return row;
    row.oursNoRampLr = CompareLeftWithRight(ours);
    if (!Load(RenderWithXmrender(XMRENDER_PROGRAM, module, nearest, "xmrender-nearest", scratch), ours, row.error) ||
        !Load(RenderWithOpenmpt(OPENMPT123_PROGRAM, module, 1, scratch), openmpt, row.error))
        return row;
    row.oursLr = CompareLeftWithRight(ours);
    row.openmptLr = CompareLeftWithRight(openmpt);
    row.vsNearest = CompareSpectra(openmpt, ours);
    row.oursSeconds = static_cast<double>(ours.Frames()) / ours.sampleRate;
    row.openmptSeconds = static_cast<double>(openmpt.Frames()) / openmpt.sampleRate;
    row.oursDb = RmsDbfsWithoutDc(ours);
    row.openmptDb = RmsDbfsWithoutDc(openmpt);
    row.oursRightOverLeft = MinRightOverLeftDb(ours);
    row.openmptRightOverLeft = MinRightOverLeftDb(openmpt);
    if (const StretchTest* test = StretchTestOf(row.file))
        for (const Stretch& stretch : test->stretches)
            if (std::string miss = CheckStretch(ours, stretch); !miss.empty()) row.stretchMisses.push_back(miss);
    if (!Load(RenderWithXmrender(XMRENDER_PROGRAM, module, linear, "xmrender-linear", scratch), ours, row.error) ||
        !Load(RenderWithOpenmpt(OPENMPT123_PROGRAM, module, 2, scratch), openmpt, row.error))
        return row;
    row.vsLinear = CompareSpectra(openmpt, ours);
    row.oursLinearSeconds = static_cast<double>(ours.Frames()) / ours.sampleRate;
    row.openmptLinearSeconds = static_cast<double>(openmpt.Frames()) / openmpt.sampleRate;
    row.oursLinearDb = RmsDbfsWithoutDc(ours);
    return row;
}

// Songs first: they take longest, so the other files fill in around them.
std::vector<std::string> CorpusModules() {
    std::vector<std::string> modules;
    for (const fs::directory_entry& e : fs::directory_iterator(CORPUS_DIR)) {
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (e.is_regular_file() && ext == ".xm") modules.push_back(e.path().string());
    }
    std::sort(modules.begin(), modules.end(), [](const std::string& a, const std::string& b) {
        bool songA = JudgeOf(fs::path(a).filename().string()) == Judge::Song;
        bool songB = JudgeOf(fs::path(b).filename().string()) == Judge::Song;
        return songA != songB ? songA : fs::path(a).filename().string() < fs::path(b).filename().string();
    });
    return modules;
}

std::vector<Row> MeasureAll(const std::vector<std::string>& modules) {
    std::vector<Row> rows(modules.size());
    std::atomic<size_t> next{0};
    unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            for (size_t i; (i = next++) < modules.size();) rows[i] = Measure(modules[i]);
        });
    for (std::thread& t : pool) t.join();
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.file < b.file; });
    return rows;
}

std::string Score(const Similarity& s) {
    char text[16];
    std::snprintf(text, sizeof text, "%.4f", s.score);
    return s.scored ? text : "n/a";
}

std::string Table(const std::vector<Row>& rows) {
    std::string out;
    char line[512];
    std::snprintf(line, sizeof line, "%-34s %-6s %8s %8s %8s %8s %8s %9s %9s %8s %8s\n", "file", "judge", "ours L/R",
                  "no ramp", "mpt L/R", "vs mpt n", "vs mpt l", "ours s", "mpt s", "diff ms", "ours dB");
    out += line;
    for (const Row& r : rows) {
        if (!r.error.empty()) {
            out += r.file + "  ERROR " + r.error + "\n";
            continue;
        }
        std::snprintf(line, sizeof line, "%-34s %-6s %8s %8s %8s %8s %8s %9.3f %9.3f %+8.1f %8.1f%s\n", r.file.c_str(),
                      JudgeName(r.judge), Score(r.oursLr).c_str(), Score(r.oursNoRampLr).c_str(),
                      Score(r.openmptLr).c_str(), Score(r.vsNearest).c_str(), Score(r.vsLinear).c_str(), r.oursSeconds,
                      r.openmptSeconds, (r.oursSeconds - r.openmptSeconds) * 1000, r.oursDb,
                      r.silent ? "  (should be silent)" : "");
        out += line;
    }
    return out;
}

struct Figure {
    const char* name;
    Similarity score;
};

// The similarity scores the file's judge uses, named as the table's columns.
std::vector<Figure> JudgedFigures(const Row& r) {
    switch (r.judge) {
    case Judge::LeftAgainstRight:
    case Judge::DesignedAlike: return {{"ours L/R", r.oursLr}};
    case Judge::LeftAgainstRightWithoutRamp: return {{"no ramp", r.oursNoRampLr}};
    case Judge::AgainstOpenmpt:
    case Judge::Song: return {{"vs mpt n", r.vsNearest}, {"vs mpt l", r.vsLinear}};
    default: return {};  // judged by level or by shape alone
    }
}

const RecordedScore* RecordedScoreOf(const std::string& file, const std::string& figure) {
    for (const RecordedScore& s : RecordedScores())
        if (file == s.file && figure == s.figure) return &s;
    return nullptr;
}

class Corpus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!fs::is_directory(CORPUS_DIR)) SkipReason = std::string("the XM corpus is not at ") + CORPUS_DIR;
        else if (std::string(XMRENDER_PROGRAM).empty()) SkipReason = "this build tree has no xmrender target";
        else if (std::string(OPENMPT123_PROGRAM).empty())
            SkipReason = "openmpt123 was not found when the tree was configured";
        if (!SkipReason.empty()) {
            std::printf("NOTICE: corpus comparison skipped: %s\n", SkipReason.c_str());
            return;
        }
        Rows = MeasureAll(CorpusModules());
        std::string table = Table(Rows);
        std::fputs(table.c_str(), stdout);
        std::ofstream(std::string(CORPUS_SCRATCH) + "/corpus-table.txt") << table;
    }
    void SetUp() override {
        if (!SkipReason.empty()) GTEST_SKIP() << SkipReason;
    }
    static std::vector<const Row*> Judged(Judge judge) {
        std::vector<const Row*> out;
        for (const Row& r : Rows)
            if (r.judge == judge && r.error.empty()) out.push_back(&r);
        return out;
    }
    static std::string SkipReason;
    static std::vector<Row> Rows;
};

std::string Corpus::SkipReason;
std::vector<Row> Corpus::Rows;

// Durations are compared on every file, not only the songs: a render that
// stops early would hide the rest of a test from the left-right comparison.
TEST_F(Corpus, EveryFileRendersAsLongAsOpenmpts) {
    EXPECT_GT(Rows.size(), 0u) << "no .xm files in " << CORPUS_DIR;
    for (const Row& r : Rows) {
        EXPECT_EQ(r.error, "") << r.file;
        if (!r.error.empty()) continue;
        EXPECT_NEAR(r.oursSeconds * 1000, r.openmptSeconds * 1000, kDurationMs) << r.file << " at nearest";
        EXPECT_NEAR(r.oursLinearSeconds * 1000, r.openmptLinearSeconds * 1000, kDurationMs) << r.file << " at linear";
    }
}

// Judged with FT2's volume ramping on, as FT2 plays; the mean without it is
// printed beside.
TEST_F(Corpus, LeftChannelMatchesFt2RecordingOnTheRight) {
    double ours = 0, oursNoRamp = 0, openmpt = 0;
    int32_t scored = 0;
    std::vector<const Row*> rows = Judged(Judge::LeftAgainstRight),
                            withoutRamp = Judged(Judge::LeftAgainstRightWithoutRamp);
    rows.insert(rows.end(), withoutRamp.begin(), withoutRamp.end());
    for (const Row* r : rows) {
        if (!r->openmptLr.scored) continue;
        if (!r->oursLr.scored) {
            // A test that should stay silent is judged by its level instead.
            EXPECT_TRUE(r->silent) << r->file << ": our right channel is silent where libopenmpt's is not";
            continue;
        }
        const Similarity& judged = r->judge == Judge::LeftAgainstRightWithoutRamp ? r->oursNoRampLr : r->oursLr;
        bool passes = judged.score >= r->openmptLr.score - kBelowOpenmptAllowed;
        if (const KnownMiss* miss = KnownMissOf(r->file, kLeftRightCheck)) {
            std::printf("%s %s: L/R %.4f, libopenmpt %.4f (%s)\n", passes ? "NOW PASSES" : "KNOWN MISS",
                        r->file.c_str(), judged.score, r->openmptLr.score, miss->why);
        } else {
            EXPECT_TRUE(passes) << r->file << ": ours " << judged.score << ", libopenmpt " << r->openmptLr.score;
        }
        ours += r->oursLr.score;
        oursNoRamp += r->oursNoRampLr.score;
        openmpt += r->openmptLr.score;
        ++scored;
    }
    ASSERT_GT(scored, 0);
    ours /= scored;
    oursNoRamp /= scored;
    openmpt /= scored;
    std::printf("FT2 accuracy (left against right) over %d tests: ours %.4f (without ramping %.4f), libopenmpt %.4f\n",
                scored, ours, oursNoRamp, openmpt);
    EXPECT_GE(ours, kFt2MeanFloor);
    EXPECT_GE(ours, openmpt) << "libopenmpt's mean over the same tests in this run";
}

// Beside libopenmpt's margin, each file is held to its own recorded score,
// so that a change lowering one file is seen even where the margin hides it.
TEST_F(Corpus, NoFileFallsBelowItsRecordedScore) {
    std::set<const RecordedScore*> met;
    for (const Row& r : Rows) {
        if (!r.error.empty()) continue;
        for (const Figure& f : JudgedFigures(r)) {
            if (!f.score.scored) continue;
            const RecordedScore* recorded = RecordedScoreOf(r.file, f.name);
            if (!recorded) {
                ADD_FAILURE() << r.file << ": no recorded " << f.name << " score; it scores " << Score(f.score);
                continue;
            }
            met.insert(recorded);
            EXPECT_GE(f.score.score, recorded->score - kRecordedScoreTolerance)
                << r.file << ", " << f.name << ": " << Score(f.score) << ", recorded " << std::fixed
                << std::setprecision(4) << recorded->score;
            if (f.score.score > recorded->score + kRecordedScoreTolerance)
                std::printf("ABOVE ITS RECORD %s, %s: %s, recorded %.4f\n", r.file.c_str(), f.name,
                            Score(f.score).c_str(), recorded->score);
        }
    }
    for (const RecordedScore& s : RecordedScores())
        EXPECT_TRUE(met.count(&s)) << s.file << ", " << s.figure << ": recorded, but not scored in this run";
}

TEST_F(Corpus, Ft2BehaviourTestsPlayAsDesigned) {
    std::vector<const Row*> alike = Judged(Judge::DesignedAlike);
    EXPECT_GT(alike.size(), 0u);
    for (const Row* r : alike)
        EXPECT_GE(r->oursLr.score, kDesignedAlikeFloor) << r->file << ": left and right should sound alike";
    std::vector<const Row*> shaped = Judged(Judge::Stretches);
    EXPECT_EQ(shaped.size(), std::size(kStretchTests));
    for (const Row* r : shaped)
        for (const std::string& miss : r->stretchMisses) ADD_FAILURE() << r->file << " at " << miss;
}

TEST_F(Corpus, OpenmptAndPanningJudgedTestsPass) {
    for (const Row* r : Judged(Judge::AgainstOpenmpt)) {
        EXPECT_GE(r->vsNearest.score, kAgainstOpenmptFloor) << r->file << " at nearest";
        EXPECT_GE(r->vsLinear.score, kAgainstOpenmptFloor) << r->file << " at linear";
    }
    for (const Row* r : Judged(Judge::HardRight))
        EXPECT_GE(r->oursRightOverLeft, kHardRightDb)
            << r->file << ": the right channel should lead everywhere (libopenmpt: " << r->openmptRightOverLeft
            << " dB)";
}

TEST_F(Corpus, SongsSoundLikeOpenmpts) {
    std::vector<const Row*> songs = Judged(Judge::Song);
    EXPECT_EQ(songs.size(), 2u);
    for (const Row* r : songs) {
        EXPECT_GE(r->vsNearest.score, kAgainstOpenmptFloor) << r->file << " at nearest";
        EXPECT_GE(r->vsLinear.score, kAgainstOpenmptFloor) << r->file << " at linear";
    }
}

TEST_F(Corpus, TestsMeantToBeSilentStaySilent) {
    int32_t silent = 0;
    for (const Row& r : Rows) {
        if (!r.silent || !r.error.empty()) continue;
        ++silent;
        EXPECT_LT(r.oursDb, kSilentDbfs) << r.file << " at nearest (libopenmpt: " << r.openmptDb << " dBFS)";
        if (r.judge != Judge::SilentAtNearest) {
            EXPECT_LT(r.oursLinearDb, kSilentDbfs) << r.file << " at linear";
        }
    }
    EXPECT_GT(silent, 0) << "no test titled to stay silent was found";
}

}  // namespace
