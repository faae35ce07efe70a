#pragma once
// The generated top model class seen by the simulation loops: `Top` is the
// model class, kInitial and kSequential say whether the design has initial and
// clocked processes (the methods serving them are called only then).

#include "korvel/vpi/vpi_event_loop.hpp"

namespace korvel::vpi {

template <class Top, bool kInitial, bool kSequential>
class TopModel final : public SimulationModel {
public:
    explicit TopModel(Top& top) : top_(top) {}

    bool has_initial() const override { return kInitial; }
    bool has_sequential() const override { return kSequential; }
    void initial() override {
        if constexpr (kInitial) top_.initial();
    }
    void initialize_next_buffers() override {
        if constexpr (kSequential) top_.initialize_next_buffers();
    }
    void eval() override { top_.eval(); }
    bool eval_ff() override {
        if constexpr (kSequential) return top_.eval_ff();
        return false;
    }
    void commit_registers() override {
        if constexpr (kSequential) top_.commit_registers();
    }
    bool settled() const override {
        if constexpr (requires { top_.settled(); })
            return top_.settled();
        else
            return false;
    }
    // The evaluation with direct calls into the model: one virtual call per
    // settle iteration.
    bool evaluate() override {
        top_.eval();
        if constexpr (kSequential)
            if (top_.eval_ff()) top_.commit_registers();
        top_.eval();
        return TopModel::settled();
    }

private:
    Top& top_;
};

}  // namespace korvel::vpi
