/*
 * Makes up shop data from a seed: a directory of wares, a terminal's journal that refers to such
 * wares, and a file that is half directory and half noise. Tables of words, sizes and prefixes
 * feed WareName, Barcode and Price, which Wares calls for each row; the three public functions
 * turn the rows into text. All draws come one after another from a Random made from the seed. So a
 * changed table length, or a draw added, removed or moved, changes the data that follows for the
 * same seed.
 */
#include "RealisticData.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

namespace testing_support {
namespace {

// The order matters: Decline uses the value as an index into its tables of four endings.
enum Gender { Masculine, Feminine, Neuter, Plural };
// Selects the branch of Size. Dairy stands for a fat content followed by a mass or a volume.
enum Measure { Mass, Volume, Pieces, Dairy };

// A product's noun with what the rest of its name depends on: the gender for the adjectives, the
// measure for the size.
struct Product {
    const wchar_t* word;
    Gender gender;
    Measure measure;
};

const Product kProducts[] = {
    {L"Молоко", Neuter, Dairy}, {L"Кефир", Masculine, Dairy}, {L"Ряженка", Feminine, Dairy},
    {L"Сметана", Feminine, Dairy}, {L"Творог", Masculine, Dairy}, {L"Йогурт", Masculine, Dairy},
    {L"Сливки", Plural, Dairy}, {L"Простокваша", Feminine, Dairy}, {L"Масло", Neuter, Dairy},
    {L"Сыр", Masculine, Mass}, {L"Сырок", Masculine, Mass}, {L"Брынза", Feminine, Mass},
    {L"Колбаса", Feminine, Mass}, {L"Сосиски", Plural, Mass}, {L"Сардельки", Plural, Mass},
    {L"Ветчина", Feminine, Mass}, {L"Буженина", Feminine, Mass}, {L"Грудинка", Feminine, Mass},
    {L"Фарш", Masculine, Mass}, {L"Пельмени", Plural, Mass}, {L"Вареники", Plural, Mass},
    {L"Котлеты", Plural, Mass}, {L"Окорочка", Plural, Mass}, {L"Филе", Neuter, Mass},
    {L"Печень", Feminine, Mass}, {L"Сельдь", Feminine, Mass}, {L"Скумбрия", Feminine, Mass},
    {L"Горбуша", Feminine, Mass}, {L"Икра", Feminine, Mass}, {L"Креветки", Plural, Mass},
    {L"Крабовые палочки", Plural, Mass}, {L"Шпроты", Plural, Mass}, {L"Тушенка", Feminine, Mass},
    {L"Хлеб", Masculine, Mass}, {L"Батон", Masculine, Mass}, {L"Лаваш", Masculine, Mass},
    {L"Багет", Masculine, Mass}, {L"Булочка", Feminine, Mass}, {L"Сушки", Plural, Mass},
    {L"Баранки", Plural, Mass}, {L"Пряники", Plural, Mass}, {L"Печенье", Neuter, Mass},
    {L"Вафли", Plural, Mass}, {L"Крекер", Masculine, Mass}, {L"Торт", Masculine, Mass},
    {L"Рулет", Masculine, Mass}, {L"Кекс", Masculine, Mass}, {L"Зефир", Masculine, Mass},
    {L"Пастила", Feminine, Mass}, {L"Мармелад", Masculine, Mass}, {L"Шоколад", Masculine, Mass},
    {L"Конфеты", Plural, Mass}, {L"Халва", Feminine, Mass}, {L"Карамель", Feminine, Mass},
    {L"Мороженое", Neuter, Mass}, {L"Сахар", Masculine, Mass}, {L"Соль", Feminine, Mass},
    {L"Мука", Feminine, Mass}, {L"Крупа", Feminine, Mass}, {L"Рис", Masculine, Mass},
    {L"Гречка", Feminine, Mass}, {L"Овсянка", Feminine, Mass}, {L"Пшено", Neuter, Mass},
    {L"Макароны", Plural, Mass}, {L"Спагетти", Plural, Mass}, {L"Вермишель", Feminine, Mass},
    {L"Лапша", Feminine, Mass}, {L"Хлопья", Plural, Mass}, {L"Мюсли", Plural, Mass},
    {L"Горошек", Masculine, Mass}, {L"Кукуруза", Feminine, Mass}, {L"Фасоль", Feminine, Mass},
    {L"Огурцы", Plural, Mass}, {L"Томаты", Plural, Mass}, {L"Грибы", Plural, Mass},
    {L"Оливки", Plural, Mass}, {L"Маслины", Plural, Mass}, {L"Икра кабачковая", Feminine, Mass},
    {L"Кетчуп", Masculine, Mass}, {L"Майонез", Masculine, Mass}, {L"Горчица", Feminine, Mass},
    {L"Хрен", Masculine, Mass}, {L"Соус", Masculine, Volume}, {L"Уксус", Masculine, Volume},
    {L"Масло подсолнечное", Neuter, Volume}, {L"Масло оливковое", Neuter, Volume},
    {L"Чай", Masculine, Mass}, {L"Кофе", Masculine, Mass}, {L"Какао", Neuter, Mass},
    {L"Сок", Masculine, Volume}, {L"Нектар", Masculine, Volume}, {L"Морс", Masculine, Volume},
    {L"Компот", Masculine, Volume}, {L"Вода", Feminine, Volume}, {L"Лимонад", Masculine, Volume},
    {L"Квас", Masculine, Volume}, {L"Напиток", Masculine, Volume}, {L"Пиво", Neuter, Volume},
    {L"Вино", Neuter, Volume}, {L"Варенье", Neuter, Mass}, {L"Джем", Masculine, Mass},
    {L"Мед", Masculine, Mass}, {L"Паштет", Masculine, Mass}, {L"Орехи", Plural, Mass},
    {L"Семечки", Plural, Mass}, {L"Сухарики", Plural, Mass}, {L"Чипсы", Plural, Mass},
    {L"Яйца", Plural, Pieces}, {L"Корм", Masculine, Mass}, {L"Мыло", Neuter, Pieces},
    {L"Шампунь", Masculine, Volume}, {L"Бальзам", Masculine, Volume}, {L"Гель", Masculine, Volume},
    {L"Паста зубная", Feminine, Volume}, {L"Щетка зубная", Feminine, Pieces},
    {L"Порошок стиральный", Masculine, Mass}, {L"Средство моющее", Neuter, Volume},
    {L"Салфетки", Plural, Pieces}, {L"Бумага туалетная", Feminine, Pieces},
    {L"Полотенца бумажные", Plural, Pieces}, {L"Губки", Plural, Pieces}, {L"Пакеты", Plural, Pieces},
    {L"Батарейки", Plural, Pieces}, {L"Лампа", Feminine, Pieces}, {L"Свечи", Plural, Pieces},
    {L"Спички", Plural, Pieces}, {L"Подгузники", Plural, Pieces}, {L"Крем", Masculine, Volume},
};

// In the masculine form; the ending follows the product's gender.
const wchar_t* const kAdjectives[] = {
    L"отборный", L"домашний", L"деревенский", L"фермерский", L"классический", L"традиционный",
    L"натуральный", L"свежий", L"охлажденный", L"замороженный", L"копченый", L"вареный",
    L"сыровяленый", L"жареный", L"соленый", L"маринованный", L"квашеный", L"консервированный",
    L"пастеризованный", L"ультрапастеризованный", L"топленый", L"обезжиренный", L"нежирный",
    L"сливочный", L"шоколадный", L"ванильный", L"клубничный", L"малиновый", L"вишневый",
    L"черничный", L"яблочный", L"апельсиновый", L"лимонный", L"персиковый", L"абрикосовый",
    L"банановый", L"ананасовый", L"виноградный", L"томатный", L"морковный", L"грибной",
    L"сырный", L"луковый", L"чесночный", L"укропный", L"острый", L"пряный", L"сладкий",
    L"медовый", L"ореховый", L"миндальный", L"кокосовый", L"мятный", L"имбирный", L"черный",
    L"зеленый", L"белый", L"красный", L"желтый", L"молочный", L"горький", L"пористый",
    L"воздушный", L"хрустящий", L"мягкий", L"твердый", L"плавленый", L"рассыпчатый",
    L"цельнозерновой", L"ржаной", L"пшеничный", L"кукурузный", L"рисовый", L"гречневый",
    L"овсяный", L"ячменный", L"бородинский", L"столичный", L"докторский", L"любительский",
    L"московский", L"русский", L"украинский", L"венский", L"баварский", L"итальянский",
    L"греческий", L"испанский", L"голландский", L"российский", L"алтайский", L"кавказский",
    L"байкальский", L"северный", L"южный", L"летний", L"зимний", L"праздничный", L"детский",
    L"диетический", L"постный", L"витаминный", L"питьевой", L"минеральный", L"газированный",
    L"негазированный", L"осветленный", L"восстановленный", L"концентрированный", L"растворимый",
    L"молотый", L"зерновой", L"листовой", L"байховый", L"пакетированный", L"крупный", L"мелкий",
    L"йодированный", L"рафинированный", L"нерафинированный", L"светлый", L"темный",
    L"нефильтрованный", L"полусладкий", L"сухой", L"столовый", L"универсальный", L"жидкий",
    L"антибактериальный", L"увлажняющий", L"питательный", L"освежающий", L"ароматный",
    L"экономичный", L"большой", L"новый", L"хозяйственный", L"ароматизированный",
};

// Added unchanged after the adjectives, whatever the product's gender.
const wchar_t* const kPhrases[] = {
    L"с орехами", L"с изюмом", L"с курагой", L"с черносливом", L"с маком", L"с кунжутом",
    L"с отрубями", L"с зеленью", L"с сыром", L"с беконом", L"с ветчиной", L"с грибами",
    L"с перцем", L"с клюквой", L"с брусникой", L"с ромашкой", L"с алоэ", L"без сахара",
    L"без лактозы", L"без косточки", L"в шоколаде", L"в глазури", L"в масле", L"в томате",
    L"в собственном соку", L"для детей", L"для жарки", L"для выпечки", L"по-домашнему",
    L"весовой", L"ГОСТ",
};

const wchar_t* const kBrands[] = {
    L"Простоквашино", L"Домик в деревне", L"Вкуснотеево", L"Веселый молочник", L"Савушкин",
    L"Агуша", L"Ростагроэкспорт", L"Экомилк", L"Останкино", L"Черкизово", L"Микоян",
    L"Велком", L"Дымов", L"Папа может", L"Ремит", L"Мираторг", L"Петелинка", L"Приосколье",
    L"Сибирская коллекция", L"Морозко", L"Цезарь", L"Каравай", L"Хлебный дом", L"Коломенский",
    L"Черемушки", L"Юбилейное", L"Яшкино", L"Акконд", L"Красный Октябрь", L"Бабаевский",
    L"Рот Фронт", L"Коркунов", L"Аленка", L"Белевская", L"Шарлиз", L"Увелка", L"Мистраль",
    L"Макфа", L"Шебекинские", L"Ярмарка", L"Националь", L"Мистер Рис", L"Дядя Ваня",
    L"Скатерть-самобранка", L"Кубанский огород", L"Махеев", L"Слобода", L"Золотая семечка",
    L"Олейна", L"Кубанская кухня", L"Ахмад", L"Майский", L"Принцесса Нури", L"Гринфилд",
    L"Якобс", L"Жокей", L"Москофе", L"Фруктовый сад", L"Любимый", L"Добрый", L"Сады Придонья",
    L"Я", L"Святой источник", L"Бонаква", L"Архыз", L"Нарзан", L"Ессентуки", L"Боржоми",
    L"Очаково", L"Жигулевское", L"Балтика", L"Абрау", L"Фанагория", L"Кубань-Вино",
    L"Бабушкино лукошко", L"Лента", L"Ашан", L"Каждый день", L"Светлая поляна", L"Невская косметика",
    L"Чистая линия", L"Сто рецептов красоты", L"Лесной бальзам", L"Новый жемчуг", L"Миф",
    L"Ушастый нянь", L"Фея", L"Зева", L"Мягкий знак", L"Зеленая марка", L"Прима", L"Берег",
};

const wchar_t* const kQualities[] = {L"1 сорт", L"высший сорт", L"экстра", L"премиум", L"категория С1",
                                     L"категория С0"};

const int kGrams[] = {30, 50, 75, 80, 90, 100, 120, 150, 180, 200, 230, 250, 270, 300, 350, 400, 420, 450, 500, 600,
                      700, 750, 800, 900};
// Whole numbers avoid floating point: Size splits 15 into 1 and 5 for "1,5 кг" and prints 20 as "2
// кг".
const int kKilograms10[] = {10, 15, 20, 25, 30, 50};  // tenths of a kilogram
const int kMillilitres[] = {100, 200, 250, 300, 330, 350, 400, 450, 500, 750, 900, 950};
const int kLitres10[] = {10, 15, 20, 50};  // tenths of a litre
const int kPieces[] = {1, 2, 4, 6, 8, 10, 12, 20, 24, 30, 50, 100};
const wchar_t* const kFats[] = {L"0,5%", L"1%", L"1,5%", L"2,5%", L"3,2%", L"3,5%", L"4%", L"6%",
                                L"9%", L"10%", L"15%", L"20%", L"25%", L"72,5%", L"82,5%"};

// Each has three digits, and Barcode fills up to twelve from there; an entry with anything but
// digits would spoil the check digit.
const char* const kCountryPrefixes[] = {"460", "461", "462", "463", "464", "465", "466", "467", "468", "469",
                                        "400", "482", "481", "590", "800", "869", "729"};

// Remarks for the last field of a journal line; about one line in ten gets one.
const wchar_t* const kSpecials[] = {L"брак", L"пересорт", L"возврат", L"уценка", L"просрочка", L"пробник"};

// The one source of chance here. The standard fixes the numbers std::mt19937 gives for a seed, but
// not how its distributions use them, so plain remainders are taken instead.
class Random {
public:
    explicit Random(unsigned seed) : m_generator(seed) {}
    // A number from 0 to n - 1.
    std::size_t Below(std::size_t n) { return m_generator() % n; }
    // The table's length is deduced, so tables can grow without a change here. An entry that is
    // listed twice is drawn twice as often, which Price uses for its kopecks.
    template <typename T, std::size_t N>
    const T& Pick(const T (&table)[N])
    {
        return table[Below(N)];
    }
    // Chance(15) is true for the draws 0 to 14 out of 0 to 99; it uses up one number whatever the
    // outcome.
    bool Chance(unsigned percent) { return Below(100) < percent; }
    std::uint32_t Next() { return m_generator(); }

private:
    std::mt19937 m_generator;
};

// The result must fit 63 characters and the terminator, which is ample for the sizes made here.
// The arguments pass through a variadic call, so their types must match the format: int for %d.
template <typename... Args>
std::wstring Format(const wchar_t* format, Args... args)
{
    wchar_t text[64];
    std::swprintf(text, sizeof(text) / sizeof(text[0]), format, args...);
    return text;
}

// Puts a masculine adjective into the given gender or the plural by replacing its last two
// letters. The ending and the last letter of the stem choose the table. The adjective must have at
// least two letters, or substr throws.
std::wstring Decline(const std::wstring& adjective, Gender gender)
{
    // Each table is in the order of Gender: masculine, feminine, neuter, plural.
    static const wchar_t* const kHard[] = {L"ый", L"ая", L"ое", L"ые"};
    static const wchar_t* const kVelar[] = {L"ий", L"ая", L"ое", L"ие"};
    static const wchar_t* const kHushing[] = {L"ий", L"ая", L"ее", L"ие"};
    static const wchar_t* const kSoft[] = {L"ий", L"яя", L"ее", L"ие"};
    static const wchar_t* const kStressed[] = {L"ой", L"ая", L"ое", L"ые"};
    static const wchar_t* const kStressedVelar[] = {L"ой", L"ая", L"ое", L"ие"};
    const std::wstring stem = adjective.substr(0, adjective.size() - 2);
    const std::wstring ending = adjective.substr(adjective.size() - 2);
    // An adjective of just two letters has no stem; the space matches neither letter group.
    const wchar_t last = stem.empty() ? L' ' : stem.back();
    const bool velar = std::wstring(L"гкх").find(last) != std::wstring::npos;
    const bool hushing = std::wstring(L"жшчщ").find(last) != std::wstring::npos;
    const wchar_t* const* endings = kHard;
    // Stressed endings: "большой" has the stem "больш", which ends in a hushing letter, so its
    // plural is "большие", while "питьевой" becomes "питьевые".
    if (ending == L"ой")
        endings = velar || hushing ? kStressedVelar : kStressed;
    else if (ending == L"ий")
        endings = velar ? kVelar : hushing ? kHushing : kSoft;
    return stem + endings[gender];
}

// Writes an amount with its unit, mostly in the small unit and sometimes in kilograms or litres.
// The decimal sign is a comma, as in the fat contents.
std::wstring Size(Random& random, Measure measure)
{
    switch (measure) {
    case Mass:
        if (random.Chance(15)) {
            const int tenths = random.Pick(kKilograms10);
            // The tenths are printed only when there are any: 25 gives "2,5 кг" and 10 gives "1
            // кг".
            return tenths % 10 ? Format(L"%d,%d кг", tenths / 10, tenths % 10) : Format(L"%d кг", tenths / 10);
        }
        return Format(L"%d г", random.Pick(kGrams));
    case Volume:
        if (random.Chance(30)) {
            const int tenths = random.Pick(kLitres10);
            return tenths % 10 ? Format(L"%d,%d л", tenths / 10, tenths % 10) : Format(L"%d л", tenths / 10);
        }
        return Format(L"%d мл", random.Pick(kMillilitres));
    case Pieces: return Format(L"%d шт", random.Pick(kPieces));
    // Calls itself once, and never with Dairy, so it goes no deeper; a result is "3,2% 950 мл".
    case Dairy: return std::wstring(random.Pick(kFats)) + L" " + Size(random, random.Chance(50) ? Mass : Volume);
    }
    // No value of Measure leads here; the line gives the function a result after the switch.
    return std::wstring();
}

// Builds a name from left to right: product, up to two adjectives, perhaps a phrase and a quality,
// then brand and size, such as "Сметана свежая Простоквашино 20% 350 г". The parts are drawn
// independently, so odd combinations and the same adjective twice can occur.
std::wstring WareName(Random& random)
{
    const Product& product = random.Pick(kProducts);
    std::wstring name = product.word;
    // 0, 1 or 2, each about equally often.
    const std::size_t adjectives = random.Below(3);
    for (std::size_t i = 0; i < adjectives; ++i)
        name += L" " + Decline(random.Pick(kAdjectives), product.gender);
    if (random.Chance(25))
        name += std::wstring(L" ") + random.Pick(kPhrases);
    if (random.Chance(8))
        name += std::wstring(L" ") + random.Pick(kQualities);
    name += std::wstring(L" ") + random.Pick(kBrands) + L" " + Size(random, product.measure);
    return name;
}

// An EAN-13: a country prefix, nine random digits and the check digit.
std::string Barcode(Random& random)
{
    std::string digits = random.Pick(kCountryPrefixes);
    while (digits.size() < 12)
        digits += static_cast<char>('0' + random.Below(10));
    // The digits count once and three times in turn, starting with once. For 460000000000 the sum
    // is 4 + 6 * 3 = 22, and 10 - 2 makes the check digit 8.
    int sum = 0;
    for (std::size_t i = 0; i < 12; ++i)
        sum += (digits[i] - '0') * (i % 2 ? 3 : 1);
    // The outer remainder is for a sum that ends in 0: without it the result would be 10, which is
    // no digit.
    digits += static_cast<char>('0' + (10 - sum % 10) % 10);
    return digits;
}

// Gives a price with a point and two decimals, such as "57.90". The point differs from the comma
// used in the names.
std::string Price(Random& random)
{
    // Repeated entries are weights: of eight draws, on average three give 90, two give 99, two
    // give 0 and one gives 50.
    static const int kKopecks[] = {0, 0, 50, 90, 90, 90, 99, 99};
    // Four in five prices have 19 to 418 roubles; the others reach up to 3018.
    const int roubles = static_cast<int>(random.Below(random.Chance(80) ? 400 : 3000)) + 19;
    char text[32];
    std::snprintf(text, sizeof(text), "%d.%02d", roubles,
                  random.Chance(85) ? random.Pick(kKopecks) : static_cast<int>(random.Below(100)));
    return text;
}

// One row of the directory. The name stays in wide characters until it is written; the other
// fields are plain ASCII.
struct Ware {
    std::string code;
    std::wstring name;
    std::string barcode;
    std::string price;
};

// Makes the rows in order from one generator, so a longer list with the same seed begins with
// exactly the rows of a shorter one. MixedFile and the match between journal and directory build
// on that. The number of rows must not be negative.
std::vector<Ware> Wares(unsigned seed, int rows)
{
    Random random(seed);
    std::vector<Ware> wares;
    wares.reserve(static_cast<std::size_t>(rows));
    unsigned code = 1000 + static_cast<unsigned>(random.Below(9000));
    for (int i = 0; i < rows; ++i) {
        // Each code is 1 to 3 above the one before, so codes rise with gaps and never repeat.
        // After 1234 a step of 2 gives "001236". Barcodes have no such guarantee.
        code += 1 + static_cast<unsigned>(random.Below(3));
        char text[16];
        std::snprintf(text, sizeof(text), "%06u", code);
        Ware ware{text, WareName(random), std::string(), std::string()};
        ware.barcode = Barcode(random);
        ware.price = Price(random);
        wares.push_back(std::move(ware));
    }
    return wares;
}

// Converts in two calls: the first measures, the second writes. The length is passed explicitly,
// so no terminating null is counted or written; an empty text gives size 0 and an empty string.
std::string Encode(const std::wstring& text, unsigned codePage)
{
    const int size =
        ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                          nullptr);
    return bytes;
}

}  // namespace

// Writes one line per ware: code, name, barcode, an empty field and price, separated by semicolons
// and ended by CR LF. Names are in code page 1251, unlike the journal's remarks.
std::string WaresDirectory(unsigned seed, int rows)
{
    std::string file;
    for (const Ware& ware : Wares(seed, rows))
        file += ware.code + ";" + Encode(ware.name, 1251) + ";" + ware.barcode + ";;" + ware.price + "\r\n";
    return file;
}

// Writes sales of random wares, one per line, with rising times. A directory made with the same
// seed and at least as many rows contains every ware named here, with the same code and barcode.
// With lines to write, there must be at least one ware, since Below(0) would divide by zero.
std::string TerminalJournal(unsigned seed, int lines, int wares)
{
    const std::vector<Ware> catalogue = Wares(seed, wares);
    // A seed of its own: with the plain one these draws would begin with the same numbers that
    // made the catalogue.
    Random random(seed ^ 0x5A5A5A5Au);
    // 01.12.2026 08:00:00, kept in UTC so that the journal is the same in every time zone.
    std::time_t now = 1796112000;
    std::string journal;
    for (int i = 0; i < lines; ++i) {
        const Ware& ware = catalogue[random.Below(catalogue.size())];
        // At least one second passes, so no two lines share a time. Usually the step is at most 40
        // seconds; about one in twenty may last up to 15 minutes.
        now += static_cast<std::time_t>(1 + random.Below(random.Chance(95) ? 40 : 900));
        // The result lies in storage that the C runtime reuses, so it is formatted before the next
        // call.
        const std::tm* time = std::gmtime(&now);
        char stamp[32];
        std::strftime(stamp, sizeof(stamp), "%d.%m.%Y %H:%M:%S", time);
        // About seven in ten lines sell one piece; the others draw 1 to 24, so they can come to
        // one as well.
        const int quantity = random.Chance(70) ? 1 : 1 + static_cast<int>(random.Below(24));
        char fields[96];
        std::snprintf(fields, sizeof(fields), ";%d;%d;%d;%d;%d;", quantity, 1 + static_cast<int>(random.Below(12)),
                      1 + static_cast<int>(random.Below(40)), 1 + static_cast<int>(random.Below(800)),
                      1000 + static_cast<int>(random.Below(9000)));
        // The remark is in UTF-8. Most lines have none and end with the semicolon after the time.
        const std::string special = random.Chance(10) ? Encode(random.Pick(kSpecials), CP_UTF8) : std::string();
        journal += ware.barcode + fields + ware.code + ";" + stamp + ";" + special + "\n";
    }
    return journal;
}

// Returns exactly the given number of bytes: directory text in the first half, random bytes in the
// second. For an odd number the noise is one byte longer: 1001 gives 500 and 501.
std::string MixedFile(unsigned seed, std::size_t bytes)
{
    const std::size_t textBytes = bytes / 2;
    std::string file;
    // Row lengths vary, so the number of rows is doubled until the text suffices. Each round
    // builds the directory anew instead of adding to it. When no text is needed, the loop does not
    // run.
    for (int rows = 1024; file.size() < textBytes; rows *= 2)
        file = WaresDirectory(seed, rows);
    // This may cut the last row in the middle, so the text need not end with a line break.
    file.resize(textBytes);
    Random random(seed);
    while (file.size() < bytes)
        file += static_cast<char>(random.Next() & 0xFF);
    return file;
}

}  // namespace testing_support
