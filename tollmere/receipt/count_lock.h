// The lock a drawer count holds for its whole read-count-write: on "<file>.lock" beside the
// count file, which every account that may count can take (it is opened for reading only, and
// made readable to all), and on the count file itself, which an account that cannot reach the
// lock file still takes. Every count takes the file's lock, so counts that write the file in
// place and counts that rename a new file over it never run at once.
#pragma once

#include <filesystem>
#include <string>

namespace tollmere {

class CountLock {
public:
    // Waits for the lock of `count_file` (no link: the file a name finally stands for).
    explicit CountLock(const std::filesystem::path& count_file);
    ~CountLock();
    CountLock(const CountLock&) = delete;
    CountLock& operator=(const CountLock&) = delete;

    // Whether this count runs alone: the lock file is held, or the count file is there and its
    // own lock held (a missing file is made only under the lock file). false with why().
    bool held() const { return lock_file_ >= 0 || count_file_ >= 0; }
    const std::string& why() const { return why_; }

private:
    int lock_file_ = -1;
    int count_file_ = -1;
    std::string why_;
};

}  // namespace tollmere
