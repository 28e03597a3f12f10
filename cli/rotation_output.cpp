#include "cli/rotation_output.h"

#include <variant>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/aligned_table.h"
#include "cli/problem_options.h"
#include "text/diatomic_text.h"

namespace quorin::cli {

const char* const kRotationCsvColumns = ",B_v,B_v_MHz,D_v";

RotationalConstants rotationalOption(const Result& result, int count)
{
    auto outcome = rotationalConstants(result, count);
    if (const RotationRefusal* refusal = std::get_if<RotationRefusal>(&outcome))
        throw CliFailure{kExitBadInput, "--rotational: " + rotationRefusalText(*refusal)};
    return std::move(std::get<RotationalConstants>(outcome));
}

std::string rotationCsvCells(const RotationalConstants& c, std::size_t v)
{
    const RotationalLevel& l = c.levels.at(v);
    return "," + roundTripText(l.B) + "," + roundTripText(l.BMHz) + "," + (l.D ? roundTripText(*l.D) : std::string());
}

std::string rotationCsvFit(const RotationalConstants& c)
{
    std::string text = "Be_cm-1,alpha_e_cm-1,gamma_e_cm-1,fit_levels\n";
    if (!c.fit)
        return text + ",,,0\n";
    const RotationalFit& f = *c.fit;
    return text + roundTripText(f.Be) + "," + roundTripText(f.alphaE) + "," +
           (f.gammaE ? roundTripText(*f.gammaE) : std::string()) + "," + std::to_string(f.levels) + "\n";
}

void rotationJsonMembers(JsonWriter& json, const RotationalConstants& c, std::size_t v)
{
    const RotationalLevel& l = c.levels.at(v);
    json.key("B_v");
    json.value(l.B);
    json.key("B_v_MHz");
    json.value(l.BMHz);
    json.key("D_v");
    if (l.D)
        json.value(*l.D);
    else
        json.null();
}

void rotationJsonFit(JsonWriter& json, const RotationalConstants& c)
{
    json.key("rotational_fit");
    if (!c.fit) {
        json.null();
        return;
    }
    json.beginObject(true);
    json.key("Be");
    json.value(c.fit->Be);
    json.key("alpha_e");
    json.value(c.fit->alphaE);
    json.key("gamma_e");
    if (c.fit->gammaE)
        json.value(*c.fit->gammaE);
    else
        json.null();
    json.key("levels");
    json.value(c.fit->levels);
    json.endObject();
}

std::string rotationTable(const RotationalConstants& c)
{
    std::vector<std::vector<std::string>> cells{std::vector<std::string>(std::begin(kRotationColumns), std::end(kRotationColumns))};
    cells[0][1] = "E(v) (cm-1)";
    for (const RotationRowTexts& r : rotationRowTexts(c))
        cells.push_back({r.v, r.energy, r.B, r.BMHz, r.D});
    std::string text = alignedTable(cells);
    const RotationFitTexts fit = rotationFitTexts(c);
    text += "\n";
    if (c.fit) {
        std::vector<std::vector<std::string>> constants{{"Be", fit.be, "cm-1"}, {"alpha_e", fit.alpha, "cm-1"}};
        if (!fit.gamma.empty())
            constants.push_back({"gamma_e", fit.gamma, "cm-1"});
        text += alignedTable(constants, {true, false, true});
    }
    return text + fit.basis + "\n";
}

} // namespace quorin::cli
