#pragma once

class FbTransaction;

// The tightening job of 200 bolts that the job benchmarks work on (bench_job200, bench_server):
// bolts on a grid over the picture, each with a marker, a task property and an action
// property; 20 operations (0..6 pre-torque, 7..13 final torque, 14..19 check torque), each
// with a process and a rework tool row; steps pre-torque 1..200, final torque 201..400,
// check torque 401..600, their actions numbered by the generator as the editor numbers them;
// a job property. The numbers are chosen by the benchmark so that they are free in its station.
struct Job200
{
    static constexpr int bolts = 200;
    static constexpr int operations = 20;

    int part = 5000;            // PART of the job
    int firstBolt = 10001;      // BOLT of its first bolt, the others follow
    int firstOperation = 101;   // VAR1 of its first operation, the others follow
    int catalogSeq = 1;         // its place among the top-level entries

    // Inserts the job in `tr`. Throws FbError.
    void create(FbTransaction& tr) const;
};
