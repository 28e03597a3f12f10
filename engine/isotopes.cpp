/*
 * Turns a typed isotope name such as "Cl-35", "35Cl" or "Cl" into a row of a constant table of
 * atomic masses, and gives the reason with near matches when no row fits. lookupIsotope drives it:
 * it trims the text, splits it into letters and digits, finds the table's spelling of the symbol
 * and then the row by mass number, or the flagged row when no number was typed. An unknown element
 * is answered by edit distance to symbols and names, an unknown mass by the element's closest mass
 * numbers. The table is the only state shared by the functions and never changes, so pointers to
 * its rows and views of its symbols stay valid after a lookup returns. Letter case is ignored
 * while the typed letters are matched, but findIsotope and mostAbundantIsotope expect the symbol
 * exactly as the table has it.
 */
#include "engine/isotopes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>

namespace quorin {

namespace {

// Atomic masses from the 2020 Atomic Mass Evaluation (AME2020: M. Wang, W. J. Huang,
// F. G. Kondev, G. Audi and S. Naimi, Chinese Physics C 45 (2021) 030003), typed by hand
// from the published table of atomic masses, to the digits shown (the table's uncertainty
// lies in the last one or two). Unified atomic mass units, 12C = 12 exactly. The flag marks
// the most abundant isotope by the IUPAC representative isotopic composition; for the
// elements without a stable isotope it marks the conventional longest-lived one (Tc-98,
// Pm-145, Po-209, At-210, Rn-222, Fr-223, Ra-226, Ac-227, Pa-231).
constexpr Isotope kTable[] = {
    {"H", "hydrogen", 1, 1, 1.00782503223, true},
    {"H", "hydrogen", 1, 2, 2.01410177812, false},
    {"H", "hydrogen", 1, 3, 3.01604928132, false},
    {"He", "helium", 2, 3, 3.01602932197, false},
    {"He", "helium", 2, 4, 4.00260325413, true},
    {"Li", "lithium", 3, 6, 6.01512288742, false},
    {"Li", "lithium", 3, 7, 7.01600343426, true},
    {"Be", "beryllium", 4, 9, 9.012183062, true},
    {"Be", "beryllium", 4, 10, 10.013534692, false},
    {"B", "boron", 5, 10, 10.01293686, false},
    {"B", "boron", 5, 11, 11.00930517, true},
    {"C", "carbon", 6, 12, 12.0, true},
    {"C", "carbon", 6, 13, 13.00335483534, false},
    {"C", "carbon", 6, 14, 14.0032419884, false},
    {"N", "nitrogen", 7, 14, 14.00307400425, true},
    {"N", "nitrogen", 7, 15, 15.00010889827, false},
    {"O", "oxygen", 8, 16, 15.99491461926, true},
    {"O", "oxygen", 8, 17, 16.99913175595, false},
    {"O", "oxygen", 8, 18, 17.99915961214, false},
    {"F", "fluorine", 9, 19, 18.99840316207, true},
    {"Ne", "neon", 10, 20, 19.99244017525, true},
    {"Ne", "neon", 10, 21, 20.99384669, false},
    {"Ne", "neon", 10, 22, 21.991385114, false},
    {"Na", "sodium", 11, 23, 22.989769282, true},
    {"Mg", "magnesium", 12, 24, 23.985041697, true},
    {"Mg", "magnesium", 12, 25, 24.985836966, false},
    {"Mg", "magnesium", 12, 26, 25.982592971, false},
    {"Al", "aluminium", 13, 26, 25.986891863, false},
    {"Al", "aluminium", 13, 27, 26.98153841, true},
    {"Si", "silicon", 14, 28, 27.97692653442, true},
    {"Si", "silicon", 14, 29, 28.9764946649, false},
    {"Si", "silicon", 14, 30, 29.973770136, false},
    {"P", "phosphorus", 15, 31, 30.97376199768, true},
    {"S", "sulfur", 16, 32, 31.9720711744, true},
    {"S", "sulfur", 16, 33, 32.9714589098, false},
    {"S", "sulfur", 16, 34, 33.967867004, false},
    {"S", "sulfur", 16, 36, 35.96708071, false},
    {"Cl", "chlorine", 17, 35, 34.968852682, true},
    {"Cl", "chlorine", 17, 36, 35.968306809, false},
    {"Cl", "chlorine", 17, 37, 36.965902602, false},
    {"Ar", "argon", 18, 36, 35.967545105, false},
    {"Ar", "argon", 18, 38, 37.96273211, false},
    {"Ar", "argon", 18, 40, 39.9623831237, true},
    {"K", "potassium", 19, 39, 38.9637064864, true},
    {"K", "potassium", 19, 40, 39.963998166, false},
    {"K", "potassium", 19, 41, 40.9618252579, false},
    {"Ca", "calcium", 20, 40, 39.962590863, true},
    {"Ca", "calcium", 20, 42, 41.95861783, false},
    {"Ca", "calcium", 20, 43, 42.95876644, false},
    {"Ca", "calcium", 20, 44, 43.95548156, false},
    {"Ca", "calcium", 20, 46, 45.953689, false},
    {"Ca", "calcium", 20, 48, 47.95252276, false},
    {"Sc", "scandium", 21, 45, 44.95590828, true},
    {"Ti", "titanium", 22, 46, 45.95262772, false},
    {"Ti", "titanium", 22, 47, 46.95175879, false},
    {"Ti", "titanium", 22, 48, 47.94794198, true},
    {"Ti", "titanium", 22, 49, 48.94786568, false},
    {"Ti", "titanium", 22, 50, 49.94478689, false},
    {"V", "vanadium", 23, 50, 49.94715601, false},
    {"V", "vanadium", 23, 51, 50.94395704, true},
    {"Cr", "chromium", 24, 50, 49.94604183, false},
    {"Cr", "chromium", 24, 52, 51.94050623, true},
    {"Cr", "chromium", 24, 53, 52.94064815, false},
    {"Cr", "chromium", 24, 54, 53.93887916, false},
    {"Mn", "manganese", 25, 55, 54.93804391, true},
    {"Fe", "iron", 26, 54, 53.93960899, false},
    {"Fe", "iron", 26, 56, 55.93493633, true},
    {"Fe", "iron", 26, 57, 56.93539284, false},
    {"Fe", "iron", 26, 58, 57.93327443, false},
    {"Co", "cobalt", 27, 59, 58.93319429, true},
    {"Ni", "nickel", 28, 58, 57.93534241, true},
    {"Ni", "nickel", 28, 60, 59.93078588, false},
    {"Ni", "nickel", 28, 61, 60.93105557, false},
    {"Ni", "nickel", 28, 62, 61.92834537, false},
    {"Ni", "nickel", 28, 64, 63.92796682, false},
    {"Cu", "copper", 29, 63, 62.92959772, true},
    {"Cu", "copper", 29, 65, 64.9277897, false},
    {"Zn", "zinc", 30, 64, 63.92914201, true},
    {"Zn", "zinc", 30, 66, 65.92603381, false},
    {"Zn", "zinc", 30, 67, 66.92712775, false},
    {"Zn", "zinc", 30, 68, 67.92484455, false},
    {"Zn", "zinc", 30, 70, 69.9253192, false},
    {"Ga", "gallium", 31, 69, 68.9255735, true},
    {"Ga", "gallium", 31, 71, 70.92470258, false},
    {"Ge", "germanium", 32, 70, 69.92424875, false},
    {"Ge", "germanium", 32, 72, 71.922075826, false},
    {"Ge", "germanium", 32, 73, 72.923458956, false},
    {"Ge", "germanium", 32, 74, 73.921177761, true},
    {"Ge", "germanium", 32, 76, 75.921402726, false},
    {"As", "arsenic", 33, 75, 74.92159457, true},
    {"Se", "selenium", 34, 74, 73.922475934, false},
    {"Se", "selenium", 34, 76, 75.919213704, false},
    {"Se", "selenium", 34, 77, 76.919914154, false},
    {"Se", "selenium", 34, 78, 77.91730928, false},
    {"Se", "selenium", 34, 80, 79.9165218, true},
    {"Se", "selenium", 34, 82, 81.9166995, false},
    {"Br", "bromine", 35, 79, 78.9183376, true},
    {"Br", "bromine", 35, 81, 80.9162897, false},
    {"Kr", "krypton", 36, 78, 77.92036494, false},
    {"Kr", "krypton", 36, 80, 79.91637808, false},
    {"Kr", "krypton", 36, 82, 81.91348273, false},
    {"Kr", "krypton", 36, 83, 82.91412716, false},
    {"Kr", "krypton", 36, 84, 83.9114977282, true},
    {"Kr", "krypton", 36, 86, 85.9106106269, false},
    {"Rb", "rubidium", 37, 85, 84.9117897379, true},
    {"Rb", "rubidium", 37, 87, 86.909180531, false},
    {"Sr", "strontium", 38, 84, 83.9134191, false},
    {"Sr", "strontium", 38, 86, 85.9092606, false},
    {"Sr", "strontium", 38, 87, 86.9088775, false},
    {"Sr", "strontium", 38, 88, 87.9056125, true},
    {"Sr", "strontium", 38, 90, 89.9077279, false},
    {"Y", "yttrium", 39, 89, 88.9058403, true},
    {"Zr", "zirconium", 40, 90, 89.9046977, true},
    {"Zr", "zirconium", 40, 91, 90.9056396, false},
    {"Zr", "zirconium", 40, 92, 91.9050347, false},
    {"Zr", "zirconium", 40, 94, 93.9063108, false},
    {"Zr", "zirconium", 40, 96, 95.9082714, false},
    {"Nb", "niobium", 41, 93, 92.906373, true},
    {"Mo", "molybdenum", 42, 92, 91.90680796, false},
    {"Mo", "molybdenum", 42, 94, 93.9050849, false},
    {"Mo", "molybdenum", 42, 95, 94.90583877, false},
    {"Mo", "molybdenum", 42, 96, 95.90467612, false},
    {"Mo", "molybdenum", 42, 97, 96.90601812, false},
    {"Mo", "molybdenum", 42, 98, 97.90540482, true},
    {"Mo", "molybdenum", 42, 100, 99.9074718, false},
    {"Tc", "technetium", 43, 97, 96.9063667, false},
    {"Tc", "technetium", 43, 98, 97.9072124, true},
    {"Tc", "technetium", 43, 99, 98.9062508, false},
    {"Ru", "ruthenium", 44, 96, 95.90759025, false},
    {"Ru", "ruthenium", 44, 98, 97.9052868, false},
    {"Ru", "ruthenium", 44, 99, 98.9059341, false},
    {"Ru", "ruthenium", 44, 100, 99.9042143, false},
    {"Ru", "ruthenium", 44, 101, 100.9055769, false},
    {"Ru", "ruthenium", 44, 102, 101.9043441, true},
    {"Ru", "ruthenium", 44, 104, 103.9054275, false},
    {"Rh", "rhodium", 45, 103, 102.905498, true},
    {"Pd", "palladium", 46, 102, 101.9056022, false},
    {"Pd", "palladium", 46, 104, 103.9040305, false},
    {"Pd", "palladium", 46, 105, 104.9050796, false},
    {"Pd", "palladium", 46, 106, 105.9034804, true},
    {"Pd", "palladium", 46, 108, 107.9038916, false},
    {"Pd", "palladium", 46, 110, 109.9051722, false},
    {"Ag", "silver", 47, 107, 106.9050916, true},
    {"Ag", "silver", 47, 109, 108.9047553, false},
    {"Cd", "cadmium", 48, 106, 105.9064599, false},
    {"Cd", "cadmium", 48, 108, 107.9041834, false},
    {"Cd", "cadmium", 48, 110, 109.90300661, false},
    {"Cd", "cadmium", 48, 111, 110.90418287, false},
    {"Cd", "cadmium", 48, 112, 111.90276287, false},
    {"Cd", "cadmium", 48, 113, 112.90440813, false},
    {"Cd", "cadmium", 48, 114, 113.90336509, true},
    {"Cd", "cadmium", 48, 116, 115.90476315, false},
    {"In", "indium", 49, 113, 112.90406184, false},
    {"In", "indium", 49, 115, 114.903878776, true},
    {"Sn", "tin", 50, 112, 111.90482387, false},
    {"Sn", "tin", 50, 114, 113.9027827, false},
    {"Sn", "tin", 50, 115, 114.903344699, false},
    {"Sn", "tin", 50, 116, 115.9017428, false},
    {"Sn", "tin", 50, 117, 116.90295398, false},
    {"Sn", "tin", 50, 118, 117.90160657, false},
    {"Sn", "tin", 50, 119, 118.90331117, false},
    {"Sn", "tin", 50, 120, 119.90220163, true},
    {"Sn", "tin", 50, 122, 121.9034438, false},
    {"Sn", "tin", 50, 124, 123.9052766, false},
    {"Sb", "antimony", 51, 121, 120.903812, true},
    {"Sb", "antimony", 51, 123, 122.9042132, false},
    {"Te", "tellurium", 52, 120, 119.9040593, false},
    {"Te", "tellurium", 52, 122, 121.9030435, false},
    {"Te", "tellurium", 52, 123, 122.9042698, false},
    {"Te", "tellurium", 52, 124, 123.9028171, false},
    {"Te", "tellurium", 52, 125, 124.9044299, false},
    {"Te", "tellurium", 52, 126, 125.9033109, false},
    {"Te", "tellurium", 52, 128, 127.90446128, false},
    {"Te", "tellurium", 52, 130, 129.906222748, true},
    {"I", "iodine", 53, 127, 126.9044719, true},
    {"I", "iodine", 53, 129, 128.9049837, false},
    {"Xe", "xenon", 54, 124, 123.905892, false},
    {"Xe", "xenon", 54, 126, 125.9042983, false},
    {"Xe", "xenon", 54, 128, 127.903531, false},
    {"Xe", "xenon", 54, 129, 128.9047808611, false},
    {"Xe", "xenon", 54, 130, 129.903509349, false},
    {"Xe", "xenon", 54, 131, 130.90508406, false},
    {"Xe", "xenon", 54, 132, 131.9041550856, true},
    {"Xe", "xenon", 54, 134, 133.90539466, false},
    {"Xe", "xenon", 54, 136, 135.907214484, false},
    {"Cs", "caesium", 55, 133, 132.905451961, true},
    {"Cs", "caesium", 55, 135, 134.905977, false},
    {"Cs", "caesium", 55, 137, 136.90708923, false},
    {"Ba", "barium", 56, 130, 129.9063207, false},
    {"Ba", "barium", 56, 132, 131.9050611, false},
    {"Ba", "barium", 56, 134, 133.90450818, false},
    {"Ba", "barium", 56, 135, 134.90568838, false},
    {"Ba", "barium", 56, 136, 135.90457573, false},
    {"Ba", "barium", 56, 137, 136.90582714, false},
    {"Ba", "barium", 56, 138, 137.905247, true},
    {"La", "lanthanum", 57, 138, 137.9071149, false},
    {"La", "lanthanum", 57, 139, 138.9063563, true},
    {"Ce", "cerium", 58, 136, 135.90712921, false},
    {"Ce", "cerium", 58, 138, 137.905991, false},
    {"Ce", "cerium", 58, 140, 139.9054431, true},
    {"Ce", "cerium", 58, 142, 141.9092504, false},
    {"Pr", "praseodymium", 59, 141, 140.9076576, true},
    {"Nd", "neodymium", 60, 142, 141.907729, true},
    {"Nd", "neodymium", 60, 143, 142.90982, false},
    {"Nd", "neodymium", 60, 144, 143.910093, false},
    {"Nd", "neodymium", 60, 145, 144.9125793, false},
    {"Nd", "neodymium", 60, 146, 145.9131226, false},
    {"Nd", "neodymium", 60, 148, 147.9168993, false},
    {"Nd", "neodymium", 60, 150, 149.9209022, false},
    {"Pm", "promethium", 61, 145, 144.9127559, true},
    {"Pm", "promethium", 61, 147, 146.915145, false},
    {"Sm", "samarium", 62, 144, 143.9120065, false},
    {"Sm", "samarium", 62, 147, 146.9149044, false},
    {"Sm", "samarium", 62, 148, 147.9148292, false},
    {"Sm", "samarium", 62, 149, 148.9171921, false},
    {"Sm", "samarium", 62, 150, 149.9172829, false},
    {"Sm", "samarium", 62, 152, 151.9197397, true},
    {"Sm", "samarium", 62, 154, 153.9222169, false},
    {"Eu", "europium", 63, 151, 150.9198578, false},
    {"Eu", "europium", 63, 153, 152.921238, true},
    {"Gd", "gadolinium", 64, 152, 151.9197995, false},
    {"Gd", "gadolinium", 64, 154, 153.9208741, false},
    {"Gd", "gadolinium", 64, 155, 154.9226305, false},
    {"Gd", "gadolinium", 64, 156, 155.9221312, false},
    {"Gd", "gadolinium", 64, 157, 156.9239686, false},
    {"Gd", "gadolinium", 64, 158, 157.9241123, true},
    {"Gd", "gadolinium", 64, 160, 159.9270624, false},
    {"Tb", "terbium", 65, 159, 158.9253547, true},
    {"Dy", "dysprosium", 66, 156, 155.9242847, false},
    {"Dy", "dysprosium", 66, 158, 157.9244159, false},
    {"Dy", "dysprosium", 66, 160, 159.9252046, false},
    {"Dy", "dysprosium", 66, 161, 160.9269405, false},
    {"Dy", "dysprosium", 66, 162, 161.9268056, false},
    {"Dy", "dysprosium", 66, 163, 162.9287383, false},
    {"Dy", "dysprosium", 66, 164, 163.9291819, true},
    {"Ho", "holmium", 67, 165, 164.9303288, true},
    {"Er", "erbium", 68, 162, 161.9287884, false},
    {"Er", "erbium", 68, 164, 163.9292088, false},
    {"Er", "erbium", 68, 166, 165.9302995, true},
    {"Er", "erbium", 68, 167, 166.9320546, false},
    {"Er", "erbium", 68, 168, 167.9323767, false},
    {"Er", "erbium", 68, 170, 169.9354702, false},
    {"Tm", "thulium", 69, 169, 168.9342179, true},
    {"Yb", "ytterbium", 70, 168, 167.9338896, false},
    {"Yb", "ytterbium", 70, 170, 169.9347664, false},
    {"Yb", "ytterbium", 70, 171, 170.9363302, false},
    {"Yb", "ytterbium", 70, 172, 171.9363859, false},
    {"Yb", "ytterbium", 70, 173, 172.9382151, false},
    {"Yb", "ytterbium", 70, 174, 173.9388664, true},
    {"Yb", "ytterbium", 70, 176, 175.9425764, false},
    {"Lu", "lutetium", 71, 175, 174.9407752, true},
    {"Lu", "lutetium", 71, 176, 175.9426897, false},
    {"Hf", "hafnium", 72, 174, 173.9400461, false},
    {"Hf", "hafnium", 72, 176, 175.9414076, false},
    {"Hf", "hafnium", 72, 177, 176.9432277, false},
    {"Hf", "hafnium", 72, 178, 177.9437058, false},
    {"Hf", "hafnium", 72, 179, 178.9458232, false},
    {"Hf", "hafnium", 72, 180, 179.946557, true},
    {"Ta", "tantalum", 73, 180, 179.9474648, false},
    {"Ta", "tantalum", 73, 181, 180.9479958, true},
    {"W", "tungsten", 74, 180, 179.9467108, false},
    {"W", "tungsten", 74, 182, 181.94820394, false},
    {"W", "tungsten", 74, 183, 182.95022275, false},
    {"W", "tungsten", 74, 184, 183.95093092, true},
    {"W", "tungsten", 74, 186, 185.9543628, false},
    {"Re", "rhenium", 75, 185, 184.9529545, false},
    {"Re", "rhenium", 75, 187, 186.9557501, true},
    {"Os", "osmium", 76, 184, 183.9524885, false},
    {"Os", "osmium", 76, 186, 185.953835, false},
    {"Os", "osmium", 76, 187, 186.9557474, false},
    {"Os", "osmium", 76, 188, 187.9558352, false},
    {"Os", "osmium", 76, 189, 188.9581442, false},
    {"Os", "osmium", 76, 190, 189.9584437, false},
    {"Os", "osmium", 76, 192, 191.961477, true},
    {"Ir", "iridium", 77, 191, 190.9605893, false},
    {"Ir", "iridium", 77, 193, 192.9629216, true},
    {"Pt", "platinum", 78, 190, 189.9599297, false},
    {"Pt", "platinum", 78, 192, 191.9610387, false},
    {"Pt", "platinum", 78, 194, 193.9626809, false},
    {"Pt", "platinum", 78, 195, 194.9647917, true},
    {"Pt", "platinum", 78, 196, 195.96495209, false},
    {"Pt", "platinum", 78, 198, 197.9678949, false},
    {"Au", "gold", 79, 197, 196.96656879, true},
    {"Hg", "mercury", 80, 196, 195.9658326, false},
    {"Hg", "mercury", 80, 198, 197.9667686, false},
    {"Hg", "mercury", 80, 199, 198.96828064, false},
    {"Hg", "mercury", 80, 200, 199.96832659, false},
    {"Hg", "mercury", 80, 201, 200.97030284, false},
    {"Hg", "mercury", 80, 202, 201.9706434, true},
    {"Hg", "mercury", 80, 204, 203.97349398, false},
    {"Tl", "thallium", 81, 203, 202.9723446, false},
    {"Tl", "thallium", 81, 205, 204.9744278, true},
    {"Pb", "lead", 82, 204, 203.973044, false},
    {"Pb", "lead", 82, 206, 205.9744657, false},
    {"Pb", "lead", 82, 207, 206.9758973, false},
    {"Pb", "lead", 82, 208, 207.9766525, true},
    {"Bi", "bismuth", 83, 209, 208.9803991, true},
    {"Po", "polonium", 84, 209, 208.9824308, true},
    {"Po", "polonium", 84, 210, 209.9828741, false},
    {"At", "astatine", 85, 210, 209.9871479, true},
    {"At", "astatine", 85, 211, 210.9874966, false},
    {"Rn", "radon", 86, 211, 210.9906011, false},
    {"Rn", "radon", 86, 220, 220.0113941, false},
    {"Rn", "radon", 86, 222, 222.0175782, true},
    {"Fr", "francium", 87, 223, 223.019736, true},
    {"Ra", "radium", 88, 223, 223.0185023, false},
    {"Ra", "radium", 88, 224, 224.020212, false},
    {"Ra", "radium", 88, 226, 226.0254103, true},
    {"Ra", "radium", 88, 228, 228.0310707, false},
    {"Ac", "actinium", 89, 227, 227.0277523, true},
    {"Th", "thorium", 90, 229, 229.0317627, false},
    {"Th", "thorium", 90, 230, 230.0331341, false},
    {"Th", "thorium", 90, 232, 232.0380558, true},
    {"Pa", "protactinium", 91, 231, 231.0358842, true},
    {"U", "uranium", 92, 233, 233.0396355, false},
    {"U", "uranium", 92, 234, 234.0409523, false},
    {"U", "uranium", 92, 235, 235.0439301, false},
    {"U", "uranium", 92, 236, 236.0455682, false},
    {"U", "uranium", 92, 238, 238.0507884, true},
};

// Upper limit on the suggestions returned for an unknown element as well as for an unknown mass
// number.
constexpr std::size_t kMaxNearest = 6;

// The cast to unsigned char is required because std::tolower is undefined for a negative value,
// which a plain char holds for bytes above 127 where char is signed.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The sizes are compared first because std::equal takes its length from a alone and would read
// past the end of a shorter b. It also makes the match whole: "C" does not match "Cl".
bool sameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// Edit distance without regard to case: insertions, deletions, substitutions and swaps of
// two neighbours (optimal string alignment), each costing 1.
std::size_t editDistance(std::string_view a, std::string_view b)
{
    // Only three rows of the distance table are kept. At the start of round i, prev holds the
    // distances from the first i - 1 letters of a to every prefix of b, and prev2 those from the
    // first i - 2 letters. Worked example, "Lc" against "Cl": the row after one letter is 1, 1, 1;
    // in the second row the last cell is 2 by single edits, and the swap rule lowers it to
    // prev2[0] + 1 = 1.
    const std::size_t n = a.size(), m = b.size();
    std::vector<std::size_t> prev2(m + 1), prev(m + 1), cur(m + 1);
    // Row zero: building the first j letters of b from nothing takes j insertions.
    for (std::size_t j = 0; j <= m; ++j)
        prev[j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
        // Column zero: reducing the first i letters of a to nothing takes i deletions. It has to
        // be set before the inner loop, whose first step reads cur[0].
        cur[0] = i;
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            // The three terms are, in order, dropping a letter of a, inserting a letter of b, and
            // pairing the two letters, which is free when they agree apart from case.
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
            // A swap of neighbours replaces two letters on both sides, so it continues from two
            // rows up and two columns back. The tests i > 1 and j > 1 keep the indices i - 2 and j
            // - 2 from wrapping round below zero, and prev2 holds a real row only from the second
            // round on.
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
                cur[j] = std::min(cur[j], prev2[j - 2] + 1);
        }
        // The two swaps rotate the rows without copying: prev2 takes row i - 1 and prev takes row
        // i. What is left in cur is stale, which does no harm because the next round writes every
        // cell before reading it. The order matters, since swapping prev with cur first would put
        // row i into prev2.
        prev2.swap(prev);
        prev.swap(cur);
    }
    // The last finished row is in prev, not cur, because of the rotation at the end of each round.
    // With a empty the loop never runs and this is row zero, giving m.
    return prev[m];
}

// The element's symbol as the table spells it, for letters in any case; empty when none.
std::string_view tableSymbol(std::string_view letters)
{
    // The first match is enough, as all rows of an element spell the symbol alike. The view
    // returned refers to the table's text and not to the argument, so it may outlive the caller's
    // string.
    for (const Isotope& i : kTable)
        if (sameLetters(i.symbol, letters))
            return i.symbol;
    return {};
}

// Narrows the view at both ends without copying, so the result is valid only as long as the text
// behind s. Text made only of white space becomes empty, which lookupIsotope reports as Empty.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

bool allLetters(std::string_view s)
{
    // std::all_of is true for an empty range, so the explicit test for emptiness is what rejects
    // input without letters, such as "35".
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

// A mass number of one to three digits, nothing else.
std::optional<int> massNumber(std::string_view s)
{
    // The digit test also keeps out a minus sign, which std::from_chars would accept. With at most
    // three digits the value is at most 999, so the conversion below can neither fail nor overflow
    // and its result needs no check. Leading zeros are allowed: "035" gives 35.
    if (s.empty() || s.size() > 3 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int a = 0;
    std::from_chars(s.data(), s.data() + s.size(), a);
    return a;
}

// Elements nearest to unknown letters (by the symbol or the element's name, whichever is
// closer); with a mass number, those that have an isotope of it come first and are named
// with it.
std::vector<std::string> nearestElements(std::string_view letters, std::optional<int> a)
{
    // One element as a possible suggestion. lacksMass is true only when a mass number was typed
    // and the element has no row with it; without a typed number it is false for all candidates
    // and does not affect the order.
    struct Candidate {
        std::size_t distance;
        bool lacksMass;
        int z;
        std::string name;
    };
    std::vector<Candidate> all;
    for (const Isotope& i : kTable) {
        // Each element has exactly one row flagged as most abundant, so skipping the others yields
        // one candidate per element instead of one per isotope.
        if (!i.mostAbundant)
            continue;
        // Taking the smaller distance serves misspelt symbols and misspelt names alike: "Clorine"
        // is 5 edits from "Cl" but only 1 from "chlorine", so chlorine gets distance 1.
        const std::size_t d = std::min(editDistance(letters, i.symbol), editDistance(letters, i.name));
        // The test of a guards the dereference, and a null result then means either that no number
        // was typed or that this element lacks it. The next line tells the two apart by testing a
        // again.
        const Isotope* withMass = a ? findIsotope(i.symbol, *a) : nullptr;
        all.push_back({d, a && !withMass, i.z, withMass ? isotopeName(*withMass) : std::string(i.symbol)});
    }
    // Orders by distance, then elements that have the typed mass number, then atomic number. As
    // there is one candidate per element, the atomic number settles every tie and the order is
    // fully determined although std::sort is not stable.
    std::sort(all.begin(), all.end(), [](const Candidate& x, const Candidate& y) {
        if (x.distance != y.distance)
            return x.distance < y.distance;
        if (x.lacksMass != y.lacksMass)
            return !x.lacksMass;
        return x.z < y.z;
    });
    std::vector<std::string> names;
    // Only candidates as close as the best one are named, never a more distant one to fill the
    // list. For "Cx-35" many symbols lie at distance 1; chlorine alone has an isotope 35 and comes
    // first, so the list is Cl-35, C, Ca, Cr, Co, Cu, cut at kMaxNearest.
    for (std::size_t k = 0; k < all.size() && k < kMaxNearest && all[k].distance == all[0].distance; ++k)
        names.push_back(all[k].name);
    return names;
}

// The element's isotopes nearest in mass number to a, lighter first on a tie.
std::vector<std::string> nearestMasses(std::string_view symbol, int a)
{
    // Holds pointers to table rows, collected in table order, which is ascending mass number
    // within an element. The comparison is exact, so symbol must be the table's own spelling, as
    // lookupIsotope passes it.
    std::vector<const Isotope*> same;
    for (const Isotope& i : kTable)
        if (i.symbol == symbol)
            same.push_back(&i);
    // Stability is what puts the lighter isotope first on a tie, because the rows arrive in
    // ascending mass number. For zinc and a = 69, Zn-68 and Zn-70 are both 1 away and keep that
    // order, followed by Zn-67, Zn-66 and Zn-64.
    std::stable_sort(same.begin(), same.end(), [a](const Isotope* x, const Isotope* y) { return std::abs(x->a - a) < std::abs(y->a - a); });
    std::vector<std::string> names;
    for (std::size_t k = 0; k < same.size() && k < kMaxNearest; ++k)
        names.push_back(isotopeName(*same[k]));
    return names;
}

} // namespace

// The span refers to the constant table itself, so it remains valid for the whole run of the
// program.
std::span<const Isotope> isotopeTable() { return kTable; }

// Scans the table for an exact match of symbol and mass number. Case counts here: "cl" finds
// nothing, and typed text must go through lookupIsotope first. The pointer returned is to a table
// row and must not be freed; it is null when there is no such row.
const Isotope* findIsotope(std::string_view symbol, int massNumber)
{
    for (const Isotope& i : kTable)
        if (i.symbol == symbol && i.a == massNumber)
            return &i;
    return nullptr;
}

// Relies on the table flagging one row per element; with two flagged the earlier would win. Null
// therefore means that the symbol is not in the table.
const Isotope* mostAbundantIsotope(std::string_view symbol)
{
    for (const Isotope& i : kTable)
        if (i.symbol == symbol && i.mostAbundant)
            return &i;
    return nullptr;
}

// Tries the steps in a fixed order, each returning at the first failure with its problem set:
// empty text, the one-letter hydrogen names, the split, the form of the parts, the element, and
// last the mass number. Suggestions are filled in only for an unknown element or an unknown mass.
IsotopeLookup lookupIsotope(std::string_view name)
{
    IsotopeLookup out;
    const std::string_view s = trim(name);
    if (s.empty()) {
        out.problem = IsotopeProblem::Empty;
        return out;
    }
    // These two letters are not symbols in the table, so they have to be caught before the general
    // search, which would report an unknown element. Only the letter alone is taken here, and the
    // return below comes before the element field is filled in.
    if (s == "D" || s == "d")
        out.isotope = findIsotope("H", 2);
    else if (s == "T" || s == "t")
        out.isotope = findIsotope("H", 3);
    if (out.isotope)
        return out;

    // Split into letters and a mass number: "Cl-35", "Cl35", "35Cl" or "Cl".
    std::string_view letters, digits;
    // Position of the first character that is not a digit. Above zero it means that digits come
    // first, as in "35Cl", where it is 2. Zero means the text starts with something else, and npos
    // that it is all digits; both go to the other branch, where "35" ends up with no letters and
    // is rejected as malformed.
    const std::size_t firstLetter = s.find_first_not_of("0123456789");
    if (firstLetter != 0 && firstLetter != std::string_view::npos) {
        digits = s.substr(0, firstLetter);
        letters = s.substr(firstLetter);
    } else {
        // The letters are spelled out so that the split does not depend on the locale. When the
        // text is letters only, end is npos, substr takes all of it and digits stays empty.
        const std::size_t end = s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        letters = s.substr(0, end);
        if (end != std::string_view::npos) {
            digits = s.substr(end);
            // One hyphen is dropped and no more: "Cl--35" leaves "-35", which massNumber refuses.
            // Reading front() is valid because end is a position inside s, so digits has at least
            // one character here.
            if (digits.front() == '-')
                digits.remove_prefix(1);
            // "Cl-" has to be refused at this point. Further down, empty digits mean that no mass
            // number was typed, and the text would pass as plain "Cl".
            if (digits.empty()) {
                out.problem = IsotopeProblem::Malformed;
                return out;
            }
        }
    }
    // From here on an empty a has two causes: no digits at all, which is allowed, or digits that
    // massNumber refused. The next test separates them by looking at digits again, so "Cl" goes on
    // while "Cl-1234" and "Cl 35" are malformed.
    const std::optional<int> a = digits.empty() ? std::nullopt : massNumber(digits);
    if (!allLetters(letters) || (!digits.empty() && !a)) {
        out.problem = IsotopeProblem::Malformed;
        return out;
    }
    // Keeps the letters as typed, which is what the caller gets back for an unknown element. Once
    // the element is found they are replaced by the table's spelling, so "cl" becomes "Cl".
    out.element = std::string(letters);
    const std::string_view symbol = tableSymbol(letters);
    if (symbol.empty()) {
        out.problem = IsotopeProblem::UnknownElement;
        out.nearest = nearestElements(letters, a);
        return out;
    }
    out.element = std::string(symbol);
    out.isotope = a ? findIsotope(symbol, *a) : mostAbundantIsotope(symbol);
    // A null isotope at this point implies that a mass number was typed, because every symbol in
    // the table has a flagged row and the lookup without a number succeeds. That is why a can be
    // dereferenced below without a test; a new element added without a flagged row would break
    // this. For "Cl-99" the suggestions are Cl-37, Cl-36 and Cl-35.
    if (!out.isotope) {
        out.problem = IsotopeProblem::UnknownMass;
        out.nearest = nearestMasses(symbol, *a);
    }
    return out;
}

// Both masses must be in the same unit, which is also the unit of the result, and their sum must
// not be zero. Equal masses give half of one; H-1 with Cl-35 gives 1.007825 * 34.968853 /
// 35.976678, about 0.9796.
double reducedMass(double m1, double m2) { return (m1 * m2) / (m1 + m2); }

// Writes the symbol, a hyphen and the mass number, a form lookupIsotope accepts, so a suggestion
// can be passed straight back to it and finds the same row.
std::string isotopeName(const Isotope& isotope)
{
    return std::string(isotope.symbol) + "-" + std::to_string(isotope.a);
}

} // namespace quorin
