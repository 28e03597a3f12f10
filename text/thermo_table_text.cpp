/*
 * Turns computed thermo rows into text and typed range fields into a list of temperatures. One
 * function fixes the order of a row's numbers; the display cells and the CSV both draw on it,
 * while the tab-separated text goes through the display cells. Headings, column names, values and
 * display patterns are matched by position alone, so a column added, moved or removed in one must
 * change in the others. The rotor flag has to be the same for the header and the rows of a table.
 * Nothing is kept between calls.
 */
#include "text/thermo_table_text.h"

#include <cmath>

#include "text/json_writer.h"
#include "text/messages.h"
#include "text/number_text.h"

namespace quorin {

namespace {

/// Six significant digits in the default number text: 205.128, 0.0000312346, 5.268.
std::string significant(double value)
{
    // Zero, negative numbers and NaN (for which value > 0 is false) have no usable logarithm, so
    // they skip the rounding, as does infinity.
    if (!(value > 0) || !std::isfinite(value))
        return numberText(value);
    // Decimals needed for six digits: 205.128 has floor(log10) = 2 and gets 3 places; 0.0000312346
    // has -5 and gets 10.
    const double places = 5 - intFloor(std::log10(value));
    // From 100000 up the whole part already holds six digits or more and is kept in full: 123456.7
    // becomes 123457.
    if (places <= 0)
        return numberText(roundHalfEven(value));
    const std::string rounded = format(value, "0." + std::string(static_cast<std::size_t>(places), '0'));
    // Reading the rounded text back lets the default number text drop padding zeros, so 5.26800
    // shows as 5.268. If it can't be read, the unrounded value is used.
    return numberText(strictNumber(rounded).value_or(value));
}

// Adds four entries whether or not the model has values, so the columns after it never shift.
void appendFunctions(std::vector<std::optional<double>>& out, const std::optional<ThermoValues>& v)
{
    if (v) {
        out.insert(out.end(), {v->Q, v->S, v->C, v->H});
    } else {
        out.insert(out.end(), 4, std::nullopt);
    }
}

} // namespace

const char* temperatureRangeText(TemperatureRangeError error)
{
    switch (error) {
    case TemperatureRangeError::FromNotPositive:
        return kThermoFromText;
    case TemperatureRangeError::ToNotPositive:
        return kThermoToText;
    case TemperatureRangeError::StepNotPositive:
        return kThermoStepText;
    case TemperatureRangeError::FromAboveTo:
        return kThermoFromAboveToText;
    case TemperatureRangeError::TooManyRows:
        return kThermoTooManyRowsText;
    }
    // Reached only by a value outside the enumerators; it keeps every path returning a message.
    return kThermoTooManyRowsText;
}

std::variant<std::vector<double>, const char*> readTemperatureRange(const ThermoRangeTexts& texts)
{
    // A field that is not one number gets the same message as one that is 0 or below; the
    // value 0 stands for it in temperatureRange, which then names that field.
    const double from = strictNumber(texts.from).value_or(0);
    const double to = strictNumber(texts.to).value_or(0);
    const double step = strictNumber(texts.step).value_or(0);
    auto range = temperatureRange(from, to, step);
    // The error case has to leave first, since std::get below throws if the variant doesn't hold
    // the vector.
    if (const auto* e = std::get_if<TemperatureRangeError>(&range))
        return temperatureRangeText(*e);
    return std::get<std::vector<double>>(std::move(range));
}

std::vector<std::string> thermoTableHeadings(bool rotor)
{
    // Eleven headings, or fifteen with the rotor.
    std::vector<std::string> h{"T (K)",
                               "Q",
                               "S (J/mol K)",
                               "Cp (J/mol K)",
                               "H-H(0) (kJ/mol)",
                               "-(G-H(0))/T (J/mol K)",
                               "Last in sum",
                               "HO Q",
                               "HO S (J/mol K)",
                               "HO Cp (J/mol K)",
                               "HO H-H(0) (kJ/mol)"};
    if (rotor)
        h.insert(h.end(), {"FR Q", "FR S (J/mol K)", "FR Cp (J/mol K)", "FR H-H(0) (kJ/mol)"});
    return h;
}

std::vector<std::string> thermoColumnNames(bool rotor)
{
    std::vector<std::string> n{"T_K",  "Q",    "S",     "Cp",   "H_minus_H0", "minus_G_minus_H0_over_T",
                               "last_in_sum", "ho_Q", "ho_S", "ho_Cp", "ho_H_minus_H0"};
    if (rotor)
        n.insert(n.end(), {"fr_Q", "fr_S", "fr_Cp", "fr_H_minus_H0"});
    return n;
}

std::vector<std::optional<double>> thermoRowValues(const ThermoRow& row, bool rotor)
{
    std::vector<std::optional<double>> v{row.temperature, row.sum.Q, row.sum.S, row.sum.C,
                                         row.sum.H,       row.minusGOverT, row.sum.last};
    appendFunctions(v, row.harmonic);
    // The flag decides whether the columns exist, not the row: with it set, a row without rotor
    // values still gets four empty entries.
    if (rotor)
        appendFunctions(v, row.rotor);
    return v;
}

std::vector<std::string> thermoRowTexts(const ThermoRow& row, bool rotor)
{
    // The patterns of the single-temperature command: Q and the last factor "#0.00000", the
    // molar functions "##0.000"; T (column 0) in the default number text.
    std::vector<const char*> patterns{"", "#0.00000", "##0.000", "##0.000", "##0.000", "##0.000", "#0.00000"};
    // One pass per model, four patterns each, bringing the list to 11 or 15 so that patterns[c]
    // stays in range for each value below.
    for (int model = 0; model < (rotor ? 2 : 1); ++model)
        patterns.insert(patterns.end(), {"#0.00000", "##0.000", "##0.000", "##0.000"});

    const std::vector<std::optional<double>> values = thermoRowValues(row, rotor);
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (std::size_t c = 0; c < values.size(); ++c) {
        // An empty cell still takes its place, keeping later texts under their headings.
        if (!values[c])
            texts.emplace_back();
        else if (c == 0)
            texts.push_back(numberText(*values[c]));
        else
            texts.push_back(format(*values[c], patterns[c]));
    }
    return texts;
}

std::string thermoTableSummary(int summed, int available, int sigma, const ThermoModels& models)
{
    std::string s = "Level sum over the lowest " + numberText(summed) + " of " + numberText(available) +
                    " levels, symmetry number " + numberText(sigma) + ". ";
    if (models.hoFrequency)
        s += "HO: harmonic oscillator of the curvature of V at its lowest minimum, ho_frequency = " +
             significant(*models.hoFrequency) + " cm-1. ";
    else
        s += "HO: none (V has no minimum with a curvature above 0 inside the grid). ";
    if (models.rotorConstant)
        s += "FR: free rotor of B = " + significant(*models.rotorConstant) + " cm-1 (I = mass amu A^2). ";
    return s + "Cp = Cv for a vibration or internal rotation.";
}

std::string lastInSumWarning(double last)
{
    // The limit 0.001 is written out in this sentence, so it must be changed together with
    // kLastInSumFlag. The caller decides when to show it; nothing is compared here.
    return "The highest level summed still has a Boltzmann factor of " + format(last, "0.00000") +
           " (above 0.001): the sum has not converged at this temperature. Raise Max level used, or the "
           "number of grid points for more levels.";
}

std::string thermoTableTsv(std::span<const ThermoRow> rows, bool rotor)
{
    std::string out;
    auto line = [&out](const std::vector<std::string>& cells) {
        for (const std::string& cell : cells) {
            out += cell;
            out += '\t';
        }
        out += "\r\n";
    };
    line(thermoTableHeadings(rotor));
    for (const ThermoRow& row : rows)
        line(thermoRowTexts(row, rotor));
    return out;
}

std::string thermoTableCsv(std::span<const ThermoRow> rows, bool rotor)
{
    std::string out;
    const std::vector<std::string> names = thermoColumnNames(rotor);
    for (std::size_t c = 0; c < names.size(); ++c)
        out += (c ? "," : "") + names[c];
    out += '\n';
    for (const ThermoRow& row : rows) {
        const std::vector<std::optional<double>> values = thermoRowValues(row, rotor);
        for (std::size_t c = 0; c < values.size(); ++c) {
            // The comma depends on position, not on the value, so missing fields keep their
            // separators: without the rotor, a row lacking harmonic values ends in four commas.
            if (c)
                out += ',';
            if (values[c])
                out += roundTripText(*values[c]);
        }
        out += '\n';
    }
    return out;
}

} // namespace quorin
