// A database back end for tests that fails one operation on purpose: it runs every statement
// on the real back end (SQLite, or the one a DBMS names) and counts the operations (prepare,
// each step, begin, begin_write, begin_snapshot, commit); the one numbered fail_at (1-based; 0
// fails none) fails with kInjectedFault. A test runs a road once to learn its count, then once
// per N, and so proves that no failure on the road is ignored. A failed commit rolls back, as a
// real one does. With `conflict` set the failure is a conflict with another transaction's
// commit (FailureKind::Conflict), as a server's repeatable-read transaction meets one. `before`,
// when set, is told each operation before it runs, so a test can act at a chosen step of a
// road (another desk's commit, a wait) on the thread that runs it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tollmere/base/clock.h"
#include "tollmere/database/sql_backend.h"

namespace runtime_test {

inline constexpr const char* kInjectedFault = "injected fault";

struct FaultPlan {
    long fail_at = 0;
    bool conflict = false;
    long operations = 0;  // counted so far
    std::vector<std::string> log;  // what each operation was, for the failure message of a test
    std::function<void(const std::string&)> before;

    // Counts one operation; true when it is the one to fail.
    bool fails(const std::string& what) {
        if (before) before(what);
        log.push_back(what);
        return ++operations == fail_at;
    }
};

class FaultyStatement : public tollmere::SqlStatement {
public:
    FaultyStatement(std::unique_ptr<tollmere::SqlStatement> real, std::shared_ptr<FaultPlan> plan, std::string sql)
        : real_(std::move(real)), plan_(std::move(plan)), sql_(std::move(sql)) {}
    tollmere::StepResult step() override {
        if (broken_) return tollmere::StepResult::Failed;
        if (plan_->fails("step " + sql_)) {
            broken_ = true;
            return tollmere::StepResult::Failed;
        }
        return real_->step();
    }
    int column_count() const override { return real_->column_count(); }
    tollmere::Value column(int index) const override { return real_->column(index); }
    long changes() const override { return real_->changes(); }
    std::string error() const override { return broken_ ? kInjectedFault : real_->error(); }

private:
    std::unique_ptr<tollmere::SqlStatement> real_;
    std::shared_ptr<FaultPlan> plan_;
    std::string sql_;
    bool broken_ = false;
};

class FaultySqlBackend : public tollmere::SqlBackend {
public:
    FaultySqlBackend(const tollmere::Clock& clock, std::shared_ptr<FaultPlan> plan, const std::string& dbms = "SQLite")
        : real_(tollmere::make_sql_backend(dbms, clock)), plan_(std::move(plan)) {}

    bool connect(const tollmere::ConnectionProfile& profile, std::string& error) override {
        return real_->connect(profile, error);
    }
    void disconnect() override { real_->disconnect(); }
    bool connected() const override { return real_->connected(); }
    std::unique_ptr<tollmere::SqlStatement> prepare(const std::string& sql, const std::vector<tollmere::Value>& params,
                                                    std::string& error) override {
        injected_ = plan_->fails("prepare " + sql);
        if (injected_) {
            error = kInjectedFault;
            return nullptr;
        }
        auto real = real_->prepare(sql, params, error);
        if (!real) return nullptr;
        return std::make_unique<FaultyStatement>(std::move(real), plan_, sql);
    }
    bool begin(std::string& error) override { return pass("begin", &tollmere::SqlBackend::begin, error); }
    bool begin_write(std::string& error) override {
        return pass("begin_write", &tollmere::SqlBackend::begin_write, error);
    }
    bool begin_snapshot(std::string& error) override {
        return pass("begin_snapshot", &tollmere::SqlBackend::begin_snapshot, error);
    }
    bool commit(std::string& error) override {
        injected_ = plan_->fails("commit");
        if (injected_) {
            std::string ignored;
            real_->rollback(ignored);
            error = kInjectedFault;
            return false;
        }
        return real_->commit(error);
    }
    bool rollback(std::string& error) override {
        injected_ = false;
        return real_->rollback(error);
    }
    bool in_transaction() const override { return real_->in_transaction(); }
    bool reads_see_one_moment() const override { return real_->reads_see_one_moment(); }
    bool commit_can_conflict() const override { return real_->commit_can_conflict(); }
    bool hold_open(std::chrono::seconds idle, std::string& error) override { return real_->hold_open(idle, error); }
    tollmere::FailureKind failure_kind() const override {
        if (injected_) return plan_->conflict ? tollmere::FailureKind::Conflict : tollmere::FailureKind::Plain;
        return real_->failure_kind();
    }

private:
    bool pass(const char* what, bool (tollmere::SqlBackend::*op)(std::string&), std::string& error) {
        injected_ = plan_->fails(what);
        if (injected_) {
            error = kInjectedFault;
            return false;
        }
        return (real_.get()->*op)(error);
    }
    std::unique_ptr<tollmere::SqlBackend> real_;
    std::shared_ptr<FaultPlan> plan_;
    bool injected_ = false;  // the last operation failed on purpose
};

}  // namespace runtime_test
