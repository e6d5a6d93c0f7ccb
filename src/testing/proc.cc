#include "testing/proc.h"

#if defined(__linux__)
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <utility>

namespace wb::test {
namespace {

// What a /proc file holds; empty once what it tells of is gone. Read
// with read(2), not a stream: a thread that ends between the file's open
// and its read makes the read fail with ESRCH, which a filebuf throws.
std::string ReadAll(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  if (got < 0) text.clear();
  return text;
}

std::string Folder(pid_t process, pid_t thread) {
  std::string folder = "/proc/" + std::to_string(process) + "/";
  if (thread != 0) folder += "task/" + std::to_string(thread) + "/";
  return folder;
}

// The fields of a stat line after the command's name: [0] the state, [1]
// the parent, [11] and [12] the time in user space and in the system, [13]
// and [14] that of the reaped children. None once it is gone.
std::vector<std::string> StatFields(pid_t process, pid_t thread = 0) {
  const std::string stat = ReadAll(Folder(process, thread) + "stat");
  const std::size_t name_end = stat.rfind(')');
  std::vector<std::string> fields;
  if (name_end == std::string::npos) return fields;
  std::istringstream split(stat.substr(name_end + 1));
  for (std::string field; split >> field;) fields.push_back(field);
  return fields;
}

// The numbered entries of a /proc folder: its processes, or its threads.
std::vector<pid_t> Numbered(const std::string& folder) {
  std::vector<pid_t> ids;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return ids;
  while (const dirent* entry = readdir(dir)) {
    char* end = nullptr;
    const long id = std::strtol(entry->d_name, &end, 10);
    if (*end == '\0' && id > 0) ids.push_back(static_cast<pid_t>(id));
  }
  closedir(dir);
  return ids;
}

}  // namespace

char StateOf(pid_t process, pid_t thread) {
  const std::vector<std::string> fields = StatFields(process, thread);
  return fields.empty() || fields[0].empty() ? '\0' : fields[0][0];
}

std::string WaitChannelOf(pid_t process, pid_t thread) {
  const std::string wchan = ReadAll(Folder(process, thread) + "wchan");
  return wchan == "0" ? "" : wchan;
}

std::vector<pid_t> ThreadsOf(pid_t process) {
  return Numbered(Folder(process, 0) + "task");
}

std::vector<pid_t> ProcessTree(pid_t root) {
  std::vector<std::pair<pid_t, pid_t>> parents;
  for (const pid_t pid : Numbered("/proc")) {
    const std::vector<std::string> fields = StatFields(pid);
    if (fields.size() > 1) {
      parents.emplace_back(pid, static_cast<pid_t>(std::stol(fields[1])));
    }
  }
  std::vector<pid_t> tree{root};
  for (std::size_t k = 0; k < tree.size(); ++k) {
    for (const auto& [pid, parent] : parents) {
      if (parent == tree[k]) tree.push_back(pid);
    }
  }
  return tree;
}

ProcessorTimes ProcessorTimesOf(const std::vector<pid_t>& processes) {
  ProcessorTimes times;
  for (const pid_t pid : processes) {
    const std::vector<std::string> fields = StatFields(pid);
    if (fields.size() > 14) {
      times.user += std::stoll(fields[11]);
      times.system += std::stoll(fields[12]);
      times.reaped += std::stoll(fields[13]) + std::stoll(fields[14]);
    }
  }
  return times;
}

std::map<pid_t, long long> ThreadTimesOf(const std::vector<pid_t>& processes) {
  std::map<pid_t, long long> times;
  for (const pid_t pid : processes) {
    for (const pid_t tid : ThreadsOf(pid)) {
      const std::vector<std::string> fields = StatFields(pid, tid);
      if (fields.size() > 12) {
        times[tid] = std::stoll(fields[11]) + std::stoll(fields[12]);
      }
    }
  }
  return times;
}

}  // namespace wb::test
#endif
