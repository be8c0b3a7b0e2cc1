/*
 * Holds the fixed table of character entities, each with the single UTF-16 character it stands
 * for, and hands it out as a read-only span. The replacement walks the table from front to back,
 * applying each entry to the whole text, so the order decides chained results. "&amp;" comes
 * early, and a "&lt;" that its replacement leaves behind is caught by the later "&lt;" entry.
 * Names are matched with their exact case, which is why pairs such as "&Auml;" and "&auml;" are
 * separate entries. A few decimal references, such as "&#160;", are in the table too, so they are
 * replaced whatever the UI language, unlike the other decimal references.
 */
#include "services/messaging/html_entities.h"

#include <array>

namespace Velora::database {
namespace {

// In the order the converter applies them. "&nbsp;" and the other spaces
// give a plain space, and "&minus;", "&image;" and "&real;" give "-", "I"
// and "R": message text shows them as plain ASCII, not as the characters of
// the HTML standard.
constexpr std::array<HtmlEntity, 143> kEntities{{
    {u"&#32;", u'\u0020'},    {u"&#43;", u'\u002B'},    {u"&#153;", u'\u2122'},   {u"&#160;", u'\u0020'},
    {u"&#163;", u'\u00A3'},   {u"&#164;", u'\u00A4'},   {u"&#165;", u'\u00A5'},   {u"&#169;", u'\u00A9'},
    {u"&#174;", u'\u00AE'},   {u"&#176;", u'\u00B0'},   {u"&#177;", u'\u00B1'},   {u"&#1084;", u'\u043C'},
    {u"&Aacute;", u'\u00C1'}, {u"&aacute;", u'\u00E1'}, {u"&acirc;", u'\u00E2'},  {u"&Acirc;", u'\u00C2'},
    {u"&acute;", u'\u00B4'},  {u"&AElig;", u'\u00C6'},  {u"&aelig;", u'\u00E6'},  {u"&agrave;", u'\u00E0'},
    {u"&Agrave;", u'\u00C0'}, {u"&amp;", u'\u0026'},    {u"&aring;", u'\u00E5'},  {u"&Aring;", u'\u00C5'},
    {u"&atilde;", u'\u00E3'}, {u"&Atilde;", u'\u00C3'}, {u"&Auml;", u'\u00C4'},   {u"&auml;", u'\u00E4'},
    {u"&bdquo;", u'\u201E'},  {u"&brvbar;", u'\u00A6'}, {u"&bull;", u'\u2022'},   {u"&ccedil;", u'\u00E7'},
    {u"&Ccedil;", u'\u00C7'}, {u"&cedil;", u'\u00B8'},  {u"&cent;", u'\u00A2'},   {u"&circ;", u'\u02C6'},
    {u"&copy;", u'\u00A9'},   {u"&curren;", u'\u00A4'}, {u"&dagger;", u'\u2020'}, {u"&Dagger;", u'\u2021'},
    {u"&deg;", u'\u00B0'},    {u"&divide;", u'\u00F7'}, {u"&eacute;", u'\u00E9'}, {u"&Eacute;", u'\u00C9'},
    {u"&Ecirc;", u'\u00CA'},  {u"&ecirc;", u'\u00EA'},  {u"&Egrave;", u'\u00C8'}, {u"&egrave;", u'\u00E8'},
    {u"&emsp;", u'\u0020'},   {u"&ensp;", u'\u0020'},   {u"&ETH;", u'\u00D0'},    {u"&eth;", u'\u00F0'},
    {u"&euml;", u'\u00EB'},   {u"&Euml;", u'\u00CB'},   {u"&euro;", u'\u20AC'},   {u"&fnof;", u'\u0192'},
    {u"&frac12;", u'\u00BD'}, {u"&frac14;", u'\u00BC'}, {u"&frac34;", u'\u00BE'}, {u"&gt;", u'\u003E'},
    {u"&hellip;", u'\u2026'}, {u"&Iacute;", u'\u00CD'}, {u"&iacute;", u'\u00ED'}, {u"&Icirc;", u'\u00CE'},
    {u"&icirc;", u'\u00EE'},  {u"&iexcl;", u'\u00A1'},  {u"&igrave;", u'\u00EC'}, {u"&Igrave;", u'\u00CC'},
    {u"&image;", u'\u0049'},  {u"&iquest;", u'\u00BF'}, {u"&iuml;", u'\u00EF'},   {u"&Iuml;", u'\u00CF'},
    {u"&laquo;", u'\u00AB'},  {u"&ldquo;", u'\u201C'},  {u"&lsaquo;", u'\u2039'}, {u"&lsquo;", u'\u2018'},
    {u"&lt;", u'\u003C'},     {u"&macr;", u'\u00AF'},   {u"&mdash;", u'\u2014'},  {u"&micro;", u'\u00B5'},
    {u"&middot;", u'\u00B7'}, {u"&minus;", u'\u002D'},  {u"&nbsp;", u'\u0020'},   {u"&ndash;", u'\u2013'},
    {u"&not;", u'\u00AC'},    {u"&Ntilde;", u'\u00D1'}, {u"&ntilde;", u'\u00F1'}, {u"&Oacute;", u'\u00D3'},
    {u"&oacute;", u'\u00F3'}, {u"&Ocirc;", u'\u00D4'},  {u"&ocirc;", u'\u00F4'},  {u"&OElig;", u'\u0152'},
    {u"&oelig;", u'\u0153'},  {u"&Ograve;", u'\u00D2'}, {u"&ograve;", u'\u00F2'}, {u"&ordf;", u'\u00AA'},
    {u"&ordm;", u'\u00BA'},   {u"&Oslash;", u'\u00D8'}, {u"&oslash;", u'\u00F8'}, {u"&otilde;", u'\u00F5'},
    {u"&Otilde;", u'\u00D5'}, {u"&Ouml;", u'\u00D6'},   {u"&ouml;", u'\u00F6'},   {u"&para;", u'\u00B6'},
    {u"&permil;", u'\u2030'}, {u"&plusmn;", u'\u00B1'}, {u"&pound;", u'\u00A3'},  {u"&quot;", u'\u0022'},
    {u"&raquo;", u'\u00BB'},  {u"&rdquo;", u'\u201D'},  {u"&real;", u'\u0052'},   {u"&reg;", u'\u00AE'},
    {u"&rsaquo;", u'\u203A'}, {u"&rsquo;", u'\u2019'},  {u"&sbquo;", u'\u201A'},  {u"&scaron;", u'\u0161'},
    {u"&Scaron;", u'\u0160'}, {u"&sect;", u'\u00A7'},   {u"&shy;", u'\u00AD'},    {u"&sup1;", u'\u00B9'},
    {u"&sup2;", u'\u00B2'},   {u"&sup3;", u'\u00B3'},   {u"&szlig;", u'\u00DF'},  {u"&thinsp;", u'\u0020'},
    {u"&thorn;", u'\u00FE'},  {u"&THORN;", u'\u00DE'},  {u"&tilde;", u'\u02DC'},  {u"&times;", u'\u00D7'},
    {u"&trade;", u'\u2122'},  {u"&uacute;", u'\u00FA'}, {u"&Uacute;", u'\u00DA'}, {u"&ucirc;", u'\u00FB'},
    {u"&Ucirc;", u'\u00DB'},  {u"&ugrave;", u'\u00F9'}, {u"&Ugrave;", u'\u00D9'}, {u"&uml;", u'\u00A8'},
    {u"&uuml;", u'\u00FC'},   {u"&Uuml;", u'\u00DC'},   {u"&yacute;", u'\u00FD'}, {u"&Yacute;", u'\u00DD'},
    {u"&yen;", u'\u00A5'},    {u"&yuml;", u'\u00FF'},   {u"&Yuml;", u'\u0178'},
}};

}  // namespace

// The span and each entry's text view refer to static storage and string literals, so they stay
// valid for the whole run. The span covers all 143 entries. Several spellings can map to one
// character: "&#153;" gives the same character as "&trade;", and "&#169;" the same as "&copy;".
// "&#160;", "&nbsp;", "&ensp;", "&emsp;" and "&thinsp;" all give a plain space.
std::span<const HtmlEntity> HtmlEntities() { return kEntities; }

}  // namespace Velora::database
