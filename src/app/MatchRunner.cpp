#include "app/MatchRunner.h"

#include "app/AcknowledgedStore.h"
#include "app/Autopilot.h"
#include "app/Monkey.h"
#include "app/SceneHash.h"
#include "combatants/EnemyPool.h"
#include "content/Scenes.h"
#include "hud/UIManager.h"
#include "match/GameManager.h"
#include "match/Infomation.h"
#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

uint64_t MatchSeed(uint64_t runSeed, int index) {
  // splitmix64 of the pair: neighbouring indices give unrelated seeds.
  uint64_t z = runSeed + 0x9e3779b97f4a7c15ULL * static_cast<uint64_t>(index + 1);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

namespace {

// Whether matches play in worker processes, several at once. A wasm build has no
// processes: its one worker plays in place (ForkWorkers).
#ifdef __EMSCRIPTEN__
constexpr bool kWorkerProcesses = false;
#else
constexpr bool kWorkerProcesses = true;
#endif

// A number the HUD shows ("3", "+21"); false when the text is not one.
bool ShownNumber(const Text* text, int& out) {
  if (!text) return false;
  const std::string& t = text->text;
  const char* begin = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
  const char* end = t.data() + t.size();
  const auto [ptr, ec] = std::from_chars(begin, end, out);
  return ec == std::errc() && ptr == end && begin != end;
}

// The figures of the end screen, read on the frame the match ended: the place, the
// kills and the coins that were paid for them. An end screen still showing its
// placeholders (place 1, 0 kills, +0: no payout of the game's rule) or no HUD at
// all gives the controller's figures, priced as the end screen would have.
void ReadEndScreen(const SceneController& sc, MatchResult& r) {
  const int bots = sc.gameManager && sc.gameManager->enemyPool
                       ? static_cast<int>(sc.gameManager->enemyPool->listUsed.size())
                       : 0;
  r.rank = sc.isWin ? 1 : bots + 1;
  r.kills = sc.playerInfor ? sc.playerInfor->countKill : 0;
  r.coins = UIManager::Reward(r.rank, r.kills);
  const UIManager* hud = sc.uiManager;
  int rank = 0, kills = 0, paid = 0;
  if (hud && ShownNumber(hud->topText, rank) && ShownNumber(hud->killtext, kills) &&
      ShownNumber(hud->coinText, paid) && paid == UIManager::Reward(rank, kills)) {
    r.rank = rank;
    r.kills = kills;
    r.coins = paid;
  } else {
    spdlog::warn("sim: match {} ended without its figures on the end screen", r.index);
  }
}

// The match's frames up to its end or its time limit; the result and figures into `r`.
// A function of its own (noinline): the loop is what runs hot, and a wasm engine
// optimises a function for its next call, so the loop is entered anew each match
// instead of sitting inside the one-off setup around it.
[[gnu::noinline]] void PlayFrames(Engine& engine, Autopilot& pilot, std::optional<Monkey>& monkey,
                                  const MatchSettings& settings, MatchResult& r) {
  // A handle: the monkey may press "play again" and replace the game scene.
  Handle<SceneController> sc;
  int endFrames = -1;
  while (!engine.quitRequested()) {
    if (monkey)
      monkey->Tick(engine);
    else
      pilot.Tick(engine);
    engine.Frame(monkey ? monkey->NextFrameTime() : settings.dt);
    // The figures are taken on the frame the match ended and never again: a "play
    // again" while the end screen settles loads the next match's controller, and a
    // kill credited after the loss is not paid.
    if (endFrames < 0) {
      if (!sc) {
        if (GameObject* o = engine.scenes().FindObject("SceneController"))
          sc = o->GetComponent<SceneController>();
      }
      if (sc && (sc->isWin || sc->isGameOver)) {
        endFrames = 0;
        r.result = sc->isWin ? "win" : "loss";
        ReadEndScreen(*sc, r);
      }
    }
    if (endFrames >= 0 && ++endFrames > 30) break; // let the end screen settle
    if (engine.time().time() > settings.maxGameSeconds) break;
    // Slow motion or a long stay in the background must not stretch a match for ever.
    if (engine.time().unscaledTime() > 2 * settings.maxGameSeconds) break;
  }
  if (endFrames < 0) {
    r.result = engine.quitRequested() ? "quit" : "timeout";
    if (sc && sc->playerInfor) r.kills = sc->playerInfor->countKill;
  }
}

} // namespace

MatchResult PlayMatch(int index, uint64_t seed, const MatchSettings& settings) {
  MatchResult r;
  r.index = index;
  r.seed = seed;
  // Every match is a fresh launch of the game.
  SceneController::ResetProcessFlagsForTests();
  EngineConfig config;
  config.seed = seed;
  config.deterministic = true;
  PlatformServices services = settings.platform ? settings.platform() : PlatformServices{};
  services.store = nullptr; // a fresh install in memory, or the folder's store
  services.device = nullptr;
  if (!settings.dataDir.empty()) {
    config.dataDir = settings.dataDir;
    config.promoConfig = settings.promoConfig;
    services.store = OpenSqliteStore(config.dataDir / "settings.db");
    if (!settings.ackFile.empty())
      services.store = MakeAcknowledgedStore(std::move(services.store), settings.ackFile);
  }
  Engine engine(config, std::move(services));
  RegisterScenes(engine.scenes());
  engine.scenes().LoadSceneNow(kBootstrapScene);
  Autopilot pilot(seed);
  std::optional<Monkey> monkey;
  if (settings.monkey) monkey.emplace(seed);
  PlayFrames(engine, pilot, monkey, settings, r);
  r.frames = engine.time().frameCount();
  r.gameSeconds = engine.time().time();
  r.balance = engine.store().GetInt("key_coin");
  r.hash = HashScenes(engine);
  return r;
}

std::string FormatMatch(const MatchResult& r, bool json) {
  char line[320];
  if (json) {
    std::snprintf(
        line, sizeof line,
        R"({"match":%d,"seed":%llu,"result":"%s","rank":%d,"kills":%d,"coins":%d,"balance":%d,"seconds":%.2f,"frames":%lld,"hash":"%016llx"})",
        r.index, static_cast<unsigned long long>(r.seed), r.result.c_str(), r.rank, r.kills, r.coins,
        r.balance, r.gameSeconds, static_cast<long long>(r.frames), static_cast<unsigned long long>(r.hash));
  } else {
    std::snprintf(line, sizeof line,
                  "match %d seed %llu %s rank %d kills %d coins %d balance %d time %.2f s hash %016llx",
                  r.index, static_cast<unsigned long long>(r.seed), r.result.c_str(), r.rank, r.kills,
                  r.coins, r.balance, r.gameSeconds, static_cast<unsigned long long>(r.hash));
  }
  return line;
}

namespace {

// Builds the scenes once before the workers fork, so the art, the music and the flag
// images made on first use are inherited instead of made again by every worker.
// Nothing of it is kept in the matches' state.
void WarmUp(float dt) {
  SceneController::ResetProcessFlagsForTests();
  Engine engine;
  RegisterScenes(engine.scenes());
  engine.scenes().LoadSceneNow(kBootstrapScene);
  engine.Frame(dt);
  engine.Frame(dt);
}

void Progress(int done, int total, double elapsed) {
  if (!isatty(STDERR_FILENO)) return;
  const double rate = elapsed > 0 ? done / elapsed : 0;
  const double left = rate > 0 ? (total - done) / rate : 0;
  const int width = 30, filled = total > 0 ? done * width / total : width;
  std::fprintf(stderr, "\r[%.*s%*s] %d/%d  %.1f matches/s  %.0f s left ", filled,
               "##############################", width - filled, "", done, total, rate, left);
  if (done == total) std::fputc('\n', stderr);
  std::fflush(stderr);
}

// Runs matches index % jobs == worker, writing one formatted line each to `fd`:
// "<index>\t<line>\t<frames>\t<seconds>\t<won>\n".
void Worker(int worker, int jobs, int total, uint64_t runSeed, const MatchSettings& s, bool json, int fd) {
  for (int i = worker; i < total; i += jobs) {
    const MatchResult r = PlayMatch(i, MatchSeed(runSeed, i), s);
    const std::string out = std::to_string(i) + "\t" + FormatMatch(r, json) + "\t" +
                            std::to_string(r.frames) + "\t" + std::to_string(r.gameSeconds) + "\t" +
                            (r.result == "win" ? "1" : "0") + "\t" + std::to_string(r.kills) + "\t" +
                            std::to_string(r.coins) + "\n";
    size_t off = 0;
    while (off < out.size()) {
      const ssize_t n = write(fd, out.data() + off, out.size() - off);
      if (n <= 0) return;
      off += static_cast<size_t>(n);
    }
  }
}

struct Row {
  std::string line;
  int64_t frames = 0;
  double seconds = 0;
  bool won = false;
  int kills = 0, coins = 0;
};

bool ParseRow(const std::string& text, int& index, Row& row) {
  std::istringstream in(text);
  std::string field;
  if (!std::getline(in, field, '\t')) return false;
  index = std::stoi(field);
  std::getline(in, row.line, '\t');
  std::getline(in, field, '\t');
  row.frames = std::stoll(field);
  std::getline(in, field, '\t');
  row.seconds = std::stod(field);
  std::getline(in, field, '\t');
  row.won = field == "1";
  std::getline(in, field, '\t');
  row.kills = std::stoi(field);
  std::getline(in, field);
  row.coins = std::stoi(field);
  return true;
}

// What every match of the run plays with, from the command line.
MatchSettings SettingsFrom(const AppOptions& options, const HeadlessServices& platform) {
  MatchSettings settings;
  settings.platform = platform;
  settings.dt = options.fixedDt.value_or(1.0f / 60.0f);
  settings.monkey = options.monkey;
  settings.maxGameSeconds = options.maxGameSeconds;
  if (options.persist) {
    settings.dataDir = options.dataDir;
    settings.promoConfig = options.promoConfig;
    settings.ackFile = options.ackFile;
  }
  return settings;
}

// The one worker of a build without processes plays every match in place, writing its
// lines into a scratch file that is then read back as a pipe would be.
bool PlayInPlace(int total, uint64_t runSeed, const MatchSettings& settings, bool json,
                 std::vector<int>& fds) {
  char scratch[] = "/tmp/catarena-sim-XXXXXX";
  const int fd = mkstemp(scratch);
  if (fd < 0) {
    std::perror("catarena: scratch file");
    return false;
  }
  unlink(scratch);
  Worker(0, 1, total, runSeed, settings, json, fd);
  lseek(fd, 0, SEEK_SET);
  fds.push_back(fd);
  return true;
}

// Forks `jobs` worker processes, each writing its lines to a pipe whose read end goes
// to `fds`; false (after saying why) when a pipe or a fork fails.
bool ForkWorkers(int jobs, int total, uint64_t runSeed, const MatchSettings& settings, bool json,
                 std::vector<int>& fds, std::vector<pid_t>& pids) {
  std::fflush(stdout);
  if constexpr (!kWorkerProcesses) {
    return PlayInPlace(total, runSeed, settings, json, fds);
  } else {
    const pid_t parent = getpid();
    for (int w = 0; w < jobs; ++w) {
      int pipefd[2];
      if (pipe(pipefd) != 0) {
        std::perror("catarena: pipe");
        return false;
      }
      const pid_t pid = fork();
      if (pid < 0) {
        std::perror("catarena: fork");
        return false;
      }
      if (pid == 0) {
        // A worker dies with the run: killed, the run must not leave matches playing
        // on (and writing to the store). The parent may have gone before the prctl.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(1);
        close(pipefd[0]);
        Worker(w, jobs, total, runSeed, settings, json, pipefd[1]);
        close(pipefd[1]);
        _exit(0);
      }
      close(pipefd[1]);
      fds.push_back(pipefd[0]);
      pids.push_back(pid);
    }
    return true;
  }
}

// Reads the workers' lines until every pipe closes, printing them in match order as
// they come; the rows by match index.
std::map<int, Row> CollectRows(const std::vector<int>& fds, int total,
                               std::chrono::steady_clock::time_point start) {
  // Lines come in as workers finish; print them in match order.
  std::map<int, Row> rows;
  std::vector<std::string> partial(fds.size());
  int nextToPrint = 0, done = 0;
  std::vector<bool> open(fds.size(), true);
  int openCount = static_cast<int>(fds.size());
  while (openCount > 0) {
    fd_set set;
    FD_ZERO(&set);
    int maxfd = -1;
    for (size_t i = 0; i < fds.size(); ++i)
      if (open[i]) {
        FD_SET(fds[i], &set);
        maxfd = std::max(maxfd, fds[i]);
      }
    // A scratch file never blocks: every open one is ready.
    if constexpr (kWorkerProcesses)
      if (select(maxfd + 1, &set, nullptr, nullptr, nullptr) < 0) continue;
    for (size_t i = 0; i < fds.size(); ++i) {
      if (!open[i] || !FD_ISSET(fds[i], &set)) continue;
      char buf[4096];
      const ssize_t n = read(fds[i], buf, sizeof buf);
      if (n <= 0) {
        open[i] = false;
        --openCount;
        close(fds[i]);
        continue;
      }
      partial[i].append(buf, static_cast<size_t>(n));
      size_t nl;
      while ((nl = partial[i].find('\n')) != std::string::npos) {
        int index = 0;
        Row row;
        if (ParseRow(partial[i].substr(0, nl), index, row)) {
          rows[index] = row;
          ++done;
        }
        partial[i].erase(0, nl + 1);
      }
      while (rows.count(nextToPrint)) {
        std::printf("%s\n", rows[nextToPrint].line.c_str());
        ++nextToPrint;
      }
      std::fflush(stdout);
      Progress(done, total, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  }
  return rows;
}

// Reaps the workers; how many did not exit cleanly.
int WaitForWorkers(const std::vector<pid_t>& pids) {
  int failed = 0;
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  return failed;
}

// The run's totals to stdout, its timings to stderr.
void PrintSummary(const std::map<int, Row>& rows, bool json, int jobs, double wall) {
  int wins = 0, kills = 0, coins = 0;
  int64_t frames = 0;
  double seconds = 0;
  for (const auto& [i, row] : rows) {
    wins += row.won ? 1 : 0;
    kills += row.kills;
    coins += row.coins;
    frames += row.frames;
    seconds += row.seconds;
  }
  const int played = static_cast<int>(rows.size());
  // stdout holds only what the seed decides; timings go to stderr.
  if (json) {
    std::printf(
        R"({"summary":true,"matches":%d,"wins":%d,"other":%d,"kills":%d,"coins":%d,"game_seconds":%.2f,"frames":%lld})"
        "\n",
        played, wins, played - wins, kills, coins, seconds, static_cast<long long>(frames));
  } else {
    std::printf("summary: %d matches, %d wins, %d losses or timeouts, %d kills, %d coins, %.2f game seconds, "
                "%lld frames\n",
                played, wins, played - wins, kills, coins, seconds, static_cast<long long>(frames));
  }
  std::fflush(stdout);
  struct rusage usage {};
  getrusage(RUSAGE_CHILDREN, &usage); // the workers played the matches
  std::fprintf(
      stderr,
      "simulated %lld frames in %.2f s with %d job(s): %.0f frames/s, %.1fx real time, peak RSS %.1f MiB\n",
      static_cast<long long>(frames), wall, jobs, wall > 0 ? static_cast<double>(frames) / wall : 0.0,
      wall > 0 ? seconds / wall : 0.0, static_cast<double>(usage.ru_maxrss) / 1024.0);
}

} // namespace

// Warm up, fork the workers, collect their lines, reap them, print the summary.
int RunMatches(const AppOptions& options, const HeadlessServices& platform) {
  const MatchSettings settings = SettingsFrom(options, platform);
  const uint64_t runSeed = options.seed.value_or(Random::ClockSeed());
  const int total = options.matches;
  const int jobs = kWorkerProcesses ? std::max(1, std::min(options.jobs, total)) : 1;
  if (options.persist && jobs > 1) {
    // Matches on one store follow each other; parallel ones would race on it.
    std::fprintf(stderr, "catarena: --persist plays one match at a time (drop --jobs)\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  WarmUp(settings.dt);

  std::vector<int> fds;
  std::vector<pid_t> pids;
  if (!ForkWorkers(jobs, total, runSeed, settings, options.json, fds, pids)) return 1;
  const std::map<int, Row> rows = CollectRows(fds, total, start);
  const int failed = WaitForWorkers(pids);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  PrintSummary(rows, options.json, jobs, wall);
  const int played = static_cast<int>(rows.size());
  if (failed || played != total) {
    std::fprintf(stderr, "catarena: %d of %d matches did not finish\n", total - played, total);
    return 1;
  }
  return 0;
}
