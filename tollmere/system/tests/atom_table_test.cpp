/*
 * Tests AtomTable, a name registry kept in a folder and shared by every table and process using
 * that folder. Each test gets a fresh temporary folder, so no state carries between tests. The
 * cases cover lookup by name regardless of letter case, per-process use counts, and withdrawal
 * seen by other tables. They also cover removal of entries whose holding process has died, refused
 * names and folders, and where the default folder lies.
 */
#include "tollmere/system/atom_table.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/plain/scoped_env.h"
#include "testing/plain/temp_dir.h"

namespace tollmere {
namespace {

constexpr const char* kMarker = "*Velkaro.exe*";

TEST(AtomTable, AnnounceAndWithdrawSequence) {
    testing_support::TempDir dir;
    AtomTable atoms(dir.path());
    // A name that was never added finds 0, which is also the failure value of the add and find
    // calls.
    EXPECT_EQ(atoms.GlobalFindAtomA(kMarker), 0);
    const std::int16_t atom = atoms.GlobalAddAtomA(kMarker);
    EXPECT_LT(atom, 0) << "string atoms are numbered from 0xC000";
    EXPECT_EQ(atoms.GlobalFindAtomA(kMarker), atom);
    EXPECT_EQ(atoms.GlobalFindAtomA("*velkaro.EXE*"), atom) << "names ignore letter case";
    // A successful delete returns 0; deleting an atom that has nothing left returns the atom
    // itself.
    EXPECT_EQ(atoms.GlobalDeleteAtom(atom), 0);
    EXPECT_EQ(atoms.GlobalFindAtomA(kMarker), 0);
    EXPECT_EQ(atoms.GlobalDeleteAtom(atom), atom) << "nothing left to delete";
}

TEST(AtomTable, UsesAreCountedWithinAProcess) {
    testing_support::TempDir dir;
    AtomTable atoms(dir.path());
    const std::int16_t atom = atoms.GlobalAddAtomA(kMarker);
    // Adding the same name again in one process returns the same atom and raises its count, so the
    // first delete below leaves it findable.
    EXPECT_EQ(atoms.GlobalAddAtomA(kMarker), atom);
    EXPECT_EQ(atoms.GlobalDeleteAtom(atom), 0);
    EXPECT_EQ(atoms.GlobalFindAtomA(kMarker), atom);
    EXPECT_EQ(atoms.GlobalDeleteAtom(atom), 0);
    EXPECT_EQ(atoms.GlobalFindAtomA(kMarker), 0);
}

TEST(AtomTable, OtherTablesSeeTheAtomAndCanWithdrawIt) {
    testing_support::TempDir dir;
    AtomTable first(dir.path());
    AtomTable second(dir.path());
    const std::int16_t atom = first.GlobalAddAtomA(kMarker);
    EXPECT_EQ(second.GlobalFindAtomA(kMarker), atom);
    // A table other than the one that added the atom can delete it, and the delete takes the atom
    // away from the first table too.
    EXPECT_EQ(second.GlobalDeleteAtom(atom), 0);
    EXPECT_EQ(second.GlobalFindAtomA(kMarker), 0);
    EXPECT_EQ(first.GlobalFindAtomA(kMarker), 0) << "withdrawn for everyone";
    EXPECT_EQ(first.GlobalAddAtomA(kMarker), atom);
    EXPECT_EQ(second.GlobalFindAtomA(kMarker), atom);
}

TEST(AtomTable, MarkerOfADeadProcessIsGone) {
    testing_support::TempDir dir;
    int ready[2];
    // The pipe makes the parent wait until the child's add has finished before it looks for the
    // marker.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        AtomTable theirs(dir.path());
        const char ok = theirs.GlobalAddAtomA(kMarker) != 0 ? '1' : '0';
        (void)!write(ready[1], &ok, 1);
        pause();  // killed below without withdrawing, as a crash would end it
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    AtomTable mine(dir.path());
    EXPECT_NE(mine.GlobalFindAtomA(kMarker), 0) << "live holder";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // The child never deleted the atom, so the name disappears only because its holding process is
    // gone, and the name can then be added anew.
    EXPECT_EQ(mine.GlobalFindAtomA(kMarker), 0) << "dead holder";
    EXPECT_NE(mine.GlobalAddAtomA(kMarker), 0);
    close(ready[0]);
    close(ready[1]);
}

TEST(AtomTable, EmptyNamesAndForeignFoldersAreRefused) {
    testing_support::TempDir dir;
    AtomTable atoms(dir.path());
    EXPECT_EQ(atoms.GlobalAddAtomA(""), 0);
    EXPECT_EQ(atoms.GlobalAddAtomA(nullptr), 0);
    EXPECT_EQ(atoms.GlobalFindAtomA(nullptr), 0);
    // A folder whose parent does not exist is not created; the add just fails with 0.
    AtomTable nowhere(dir / "missing" / "deeper");
    EXPECT_EQ(nowhere.GlobalAddAtomA(kMarker), 0);
}

TEST(AtomTable, DefaultFolderFollowsTheRuntimeDirectory) {
    const testing_support::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", "/run/user/4242");
    EXPECT_EQ(AtomTable::default_folder(), "/run/user/4242/tollmere");
    // Without XDG_RUNTIME_DIR, the folder falls back to a per-user name under /tmp built from the
    // numeric user id.
    runtime_dir.unset();
    EXPECT_EQ(AtomTable::default_folder(), "/tmp/tollmere-" + std::to_string(getuid()));
}

}  // namespace
}  // namespace tollmere
