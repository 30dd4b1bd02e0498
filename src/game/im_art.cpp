// Pixel art of the built-in pictures: the two digit fonts and the dog that stands in for a missing
// sprite. Shades 'a'..'t' run from the dark outline to the brightest digit stroke.
#include "game/im_art.h"

// Each row is two adjacent literals that the compiler joins into one string of 154 characters, so
// a comma belongs only after the second. The split follows no cell border: the second literal
// starts at column 103 in the first row and at 101 in the next. Cell n covers columns n * 11 to n
// * 11 + 10, ten digits and then four small marks, ending with a bar and a ring. IM_BuildDigitFont
// reads 154 characters of every row without checking the length, so trailing blanks count; a row
// that is too short stops the program at its terminator, reported as character 0.
const char *small_font_art[] = {
    "    aaa        aaa        aaa        aaa          aa     aaaaaaa       aaa    aaaaaaaaa     aaa        "
    "aaa                                         aaa    ",
    "  aagggaa     aagga     aagggaa    aagggaa       agga   aagggggga    aaagga   aggggggga   aagggaa    "
    "aagggaa                                      aagaa   ",
    "  agstsga    aahtna    aaltttlaa  aamtttha      agsna   agtttttka   agotttaa  artttttra   ahtttha   "
    "aaltttlaa                                    agrtrga  ",
    " agsshssga   ahttoa    agtngntga  ahtngptga    aantoa   agtigggga  aaotlkga   agggghtma  agtphptga  "
    "agtohotga     aaa                            altmtla  ",
    " aitgagtia   alptoa    ahrgagtma  agnaagtga    agttoa   aktgaaaa   agtkaaaa   aaaaaitga  ahtgagtha  "
    "antgagtna    agoga                           amtgtma  ",
    " antaaatna   aaatoa    aaaaahtla  aaaaaltga   agrstoa   aktttsga   altlokga      aarraa  agtkaktga  "
    "aosaaasoa    agoga                aaaaaaa    agtttga  ",
    " aooa aooa     atoa       agspga    agttpaa   aktgtoa   aktrkrtga  aottttpga     agtia   aaptttpaa  "
    "aithahtma     aaa                agkkkkkga   aagkgaa  ",
    " aooa aooa     atoa      agpsga     agossga  agtoatoaa  agggagtma  amthahtia     amtga   agtrortga  "
    "agpttttka                        agtttttga    aaaaa   ",
    " antaaatna     atoa     aamtha    aaaaagtla  aotpotsnaa  aaa aooa  aosaaasoa    agtna    aosgagsoa   "
    "agkrtsga    aaaaa               aaaaaaaaa            ",
    " aitgagtia    aatoaa    aitmaaa   akkaagtma  amoootsnaa agkgagsna  antgagtna    ahtga    aopaaapoa    "
    "agssgaa    agtga       aaa                          ",
    " agsshssga   aggtpgaa  agtsgggga  amtkgntha  aaaaatoaa  agtohotga  agtohotga   aapraa    aktmgmtka   "
    "agssgaa     agkga      agoga                         ",
    "  agstsga    amttttha  aotttttra  agptttmaa      asna   aaltttkaa  aaltttlaa   agtka     agntttnga   "
    "amsgaa       aaa       agoga                         ",
    "  aagggaa    agggggaa  aggggggga   aagggaa       agga    aagggaa    aagggaa    aagga      aagggaa    "
    "aggaa                   aaa                          ",
    "    aaa       aaaaaa    aaaaaaa     aaaa          aa       aaa        aaa       aaa        aaaaa      "
    "aa                                                  ",
};

// The same scheme with cells 14 columns wide: digit 7 starts at column 98, and 14 cells make the
// 196 columns. The blank first and last rows are part of the 19 and keep the glyphs at their
// height in the cell. A blank leaves a pixel transparent while 'a' gives opaque black, so the two
// can't be swapped in an outline. To widen or move a glyph, take as many characters from the
// blanks beside it as were added, or every later cell in that row slides out of line with the rows
// above and below.
const char *large_font_art[] = {
    "                                                                                                        "
    "                                                                                            ",
    "    aaaaaa         aaaaa        aaaaaa        aaaaaa           aaaa     aaaaaaaaaa       aaaaaa    "
    "aaaaaaaaaaaa     aaaaaa        aaaaaa                                                  aaaaaa    ",
    "   aaippiaa       aahrga       aglpolga      agmookga         agrka     agstttttla      agklonga   "
    "agsttttttsga    aakppkaa      agkookga                                                 agmmga    ",
    "  aalttttlaa     aahttka      agpttttrga    agsttttnaa        amtta     anttttttsa     agsttttga   "
    "aittttttttia   aapttttpaa    agpttttpga                                               agttttga   ",
    "  agttmmttga     ahtttka      amtsihstma    aotrhkttha       agttta     aotmggggga    aartrlkhaa   "
    "aagggggittga   ahttkkttha    amtsiistma       aaaa                                    antpptna   ",
    "  amtoaaotma     artttka      atthaahttaa   astgaamtoa      aaottta     aotkaaaaa     aitsgaaaa     "
    "aaaaaaltpa    antlaaltna   aatthaahttaa      agga                                    arthhtra   ",
    " aattgaagttaa    ahmptka      agiaaagttga   aggaaaktoa      ahtttta     aotkgggaa     aptlaaaa          "
    "aastha    aotkaaktoa   agttaaaattga     aattaa                                   aotootoa   ",
    " agttgaagttga    aaaotka      aaaaaantsga    aaaagptla     agrtrtta     asttttsiaa   aattnookga         "
    "agttga    amtpggptma   agttaaaattga     aallaa                     aaaaaaaa      agttttga   ",
    " agtta  attga      aotka          agttga      agprttga     aktsgtta     atttssttga   agttttttpga        "
    "amtna     agttrrttga   aatthaahttga      aaaa                     agggggggga     aagppgaa   ",
    " agtra  artga      aotka         agstmaa      agtttrga    agstkgtta     alplaantraa  agttsllstma       "
    "agstha     agsttttsga    amtsllsttaa                               anttttttna      aaaaaa    ",
    " agtta  attga      aotka        aaotrga       aahlstma   aamtragttaaa   aaaaaagttga  aatthaahttaa      "
    "ahtsaa    aaotskkstoaa   agptttttpa                                aksttttska                ",
    " agttgaagttga      aotka        akttga      aaaaaahtsaa  agttropttoga     a   attga  agttaaaattga      "
    "antma     agttgaagttga    agkosttla       aaaa                     aaaaaaaaaa                ",
    " aattgaagttaa      aotka       agttkaa     aagga agttga  aittttttttna   aaaaaaattga  agttaaaattga     "
    "agttga     agtta  attga     aagttnaa      aakkaa                                              ",
    "  amtoaaotma      aaotkaa     agptpaaaaa   agtraaagttaa  agikkkmttiga   altgaahttga  aatthaahttaa     "
    "aitraa     agttgaagttga     agstpga       aattaa         aaaa                                 ",
    "  agttmmttga     aggptmgga   aaltthggggaa  agstnghstma    aaaaagttaa    amtskistma    amtsiistma      "
    "aptla      aartpggptraa    agstpga         agga         aappaa                                ",
    "  aalttttlaa     artttttna   agttttttttha   ahtttttsga        agtta     agpttttpga    agpttttpga     "
    "agttga       agsttttsga     artpga          aaaa         aassaa                                ",
    "   aaippiaa      aktttttka   agrttttttrga   aagpttmga         agrka      aglorlga      agkookga      "
    "agonaa       aagnttngaa     akrga                         agga                                 ",
    "    aaaaaa       aaaaaaaaa    aaaaaaaaaa     aaaaaaa           aaaa       aaaaaa        aaaaaa        "
    "aaaa          aaaaaa       aaaa                           aa                                  ",
    "                                                                                                        "
    "                                                                                            ",
};

// Here each literal is a whole row of 44 characters, two rows to a source line, so unlike the
// fonts a comma follows every string; losing one would join two rows and leave the table a row
// short. The letters are no brightness scale: they pick one of the seven colours listed in
// IM_BuiltinDogs, 'a' the first and 'g' the seventh, and a letter past 'g' ends the program in
// IM_FromCharArt. The blanks around the figure, and those between its legs, become transparent
// pixels, while 'c' is a real black. The art and the colour list have to be changed together.
const char *dog_art[] = {
    "                                            ", "          aa                                ",
    "         aeea                               ", "         aeea                               ",
    "      aaaeeea                          a    ", "     abbbeeea                          a    ",
    "    abbbbeeeea                        aa    ", "   abbbbbbeebba                       aa    ",
    "   abbbcbbbbbbba   aaaaaaaaaa        aba    ", " aabbbbbbbbbbbbbaaafffffffbbbaaa    aba     ",
    " abbbbbbbbbbbbbbbffffffffffbbbbbaa  aba     ", " ccbbbbbbbbbbbbbbffffffffffbbbbbbbaaba      ",
    " aaaaabbbbbbbbbbbbffffffffbbbbbbbbbba       ", "      aaabbbbbbbbbbbbbbbbbbbbbbbbbbba       ",
    "         aaabbbbbbbbbbbbbbbbbbbbbbba        ", "            adddddddddddddddddddddda        ",
    "             agggddgggddddddgggddgga        ", "              aggddgggddddddgggdagga        ",
    "              aggaagggddddddggga aga        ", "              aga  aggaaaaaagga  aga        ",
    "              aga  aga      aga  aga        ", "              aga  aga      aga  aga        ",
    "              aga  aga      aga  aga        ", "              aaa  aaa      aaa  aaa        ",
    "                                            ", "                                            ",
};
