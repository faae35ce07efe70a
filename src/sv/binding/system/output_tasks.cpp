// Display, write, strobe and monitor tasks and their file and string variants (IEEE 1800
// 21.2, 21.3.2, 21.3.3). A constant function skips the display, write, strobe and monitor
// tasks; $sformatf evaluates in constant expressions.

#include "sv/binding/system/system_family.hpp"
#include "sv/binding/value_format.hpp"
#include "sv/types/type_factory.hpp"

namespace korvel::sv::system_detail {

namespace {

// $sformatf: the formatted text of constant arguments.
class FormatFunction final : public SystemSubroutine {
public:
    FormatFunction()
        : SystemSubroutine("$sformatf", kFunction, SystemResult::String, 1, kAny, SystemArgs::Format, false, false,
                           true) {}

    ConstantValue evaluate(const CallExpression& call, SystemCallEvaluator& ev) const override {
        std::vector<ConstantValue> values;
        if (!argument_values(call, ev, values)) return ConstantValue();
        std::vector<const Type*> types;
        auto args = call.arguments();
        for (size_t i = 0; i < args.size(); ++i) {
            // String literals are formats and %s texts, not numbers.
            if (auto* lit = args[i]->as_if<StringLiteral>()) {
                values[i] = ConstantValue(lit->value());
                types.push_back(&ev.types().string_type());
            } else {
                types.push_back(&args[i]->type());
            }
        }
        return ConstantValue(format_values(values, types));
    }
};

}  // namespace

void add_output_tasks(SystemTable& table) {
    for (std::string_view name : {"$display", "$displayb", "$displayo", "$displayh", "$write", "$writeb", "$writeo",
                                  "$writeh", "$strobe", "$strobeb", "$strobeo", "$strobeh", "$monitor", "$monitorb",
                                  "$monitoro", "$monitorh"})
        table.add<OutputTask>(name, 0, kAny);
    for (std::string_view name : {"$fdisplay", "$fdisplayb", "$fdisplayo", "$fdisplayh", "$fwrite", "$fwriteb",
                                  "$fwriteo", "$fwriteh"})
        table.add<OutputTask>(name, 1, kAny);
    for (std::string_view name : {"$fstrobe", "$fstrobeb", "$fstrobeo", "$fstrobeh", "$fmonitor", "$fmonitorb",
                                  "$fmonitoro", "$fmonitorh", "$swrite", "$swriteb", "$swriteo", "$swriteh"})
        table.add<SystemSubroutine>(name, kTask, SystemResult::Void, 1, kAny, SystemArgs::Format);
    table.add<OutputTask>("$monitoron", 0, 0, SystemArgs::Values);
    table.add<OutputTask>("$monitoroff", 0, 0, SystemArgs::Values);
    table.add<SystemSubroutine>("$sformat", kTask, SystemResult::Void, 2, kAny, SystemArgs::Format);
    table.add<FormatFunction>();
}

}  // namespace korvel::sv::system_detail
