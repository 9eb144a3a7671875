#include "mainwindow/captions.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QMetaProperty>
#include <QObject>
#include <QRegularExpression>
#include <QVariant>
#include <cstring>
#include <utility>
#include <vector>

namespace calidarix {

namespace {

using T = CaptionTarget;

// The Russian name of the product, shown as the window caption in Russian.
constexpr const char *kRussianProductName = "Калидарикс";

const CaptionRow kCaptionRows[] = {
    // Window
    {"", T::BaseCaption, "Calidarix", kRussianProductName},
    {"", T::WindowCaption, "Calidarix", kRussianProductName},
    // Tool-bar hints and the big Scan button
    {"ScanSB", T::Hint, "Scan [F5]", "Сканирование [F5]"},
    {"ScanPanel", T::Hint, "Scan [F5]", nullptr},
    {"ScanNamePanel", T::Caption, "Scan [F5]", nullptr},
    {"OpenSB", T::Hint, "Open [F1]", "Открыть [F1]"},
    {"SaveSB", T::Hint, "Save [F2]", "Сохранить [F2]"},
    {"SaveBMPSB", T::Hint, "Save Image [P]", "Сохранить изображение [P]"},
    {"CopySB", T::Hint, "Copy [Ctrl+C]", "Копировать изображение [Ctrl+C]"},
    {"BMPFrameSB", T::Hint, "Image Type", "Тип изображения"},
    {"DelSB", T::Hint, "Remove Markers", "Удалить маркеры"},
    {"PalSB", T::Hint, "Palette [1,2,...,8]", "Палитра [1,2,...,8]"},
    {"FrameSB", T::Hint, "Goto Frame [F]", "Перейти к кадру [F]"},
    {"MinMaxAvgSB", T::Hint, "Min Max Avg", "Мин Макс Сред"},
    {"CropSB", T::Hint, "Zoom", "Увеличить область"},
    {"View3dSB", T::Hint, "3D View [N]", "Трёхмерный вид [N]"},
    {"GraphSB", T::Hint, "Thermo Profile [G]", "Пространственный график [G]"},
    {"HistogramSB", T::Hint, "Histogram [H]", "Гистограмма [H]"},
    {"TimeGraphSB", T::Hint, "Time Profile [J]", "Временной график [J]"},
    {"FontNSB", T::Hint, "Font Size", "Размер шрифта"},
    {"CopyPointsSB", T::Hint, "Copy Markers", "Копировать маркеры"},
    {"VideoSB", T::Hint, "Video", "Видео"},
    {"SetupSB", T::Hint, "Setup [.]", "Настройки [.]"},
    {"PrintSB", T::Hint, "Print", "Печать"},
    {"ExcelSB", T::Hint, "Export SLK", "Экспорт SLK"},
    {"FixedFileSB", T::Hint, "!", "!"},
    {"LockSB", T::Hint, "Lock Scale [F8]", "Зафиксировать шкалу [F8]"},
    {"LinkSB", T::Hint, "Link palette [\\]", "Связать палитры [\\]"},
    {"CopyInfoSB", T::Hint, "Copy Info [Ctrl+V]", "Копировать информацию [Ctrl+V]"},
    // Image-type popup menu
    {"ImageOnly1", T::Caption, "Image Only", "Только изображение"},
    {"ImageOnly2", T::Caption, "Image+Scale", "Изображение+Шкала"},
    {"ImageOnly3", T::Caption, "Image+Scale+Info", "Изображение+Шкала+Инфо"},
    {"ScaleOnly1", T::Caption, "Scale Only", "Только шкала"},
    // Area popup menu
    {"ArrayAvg1", T::Caption, "Array Avg", "Среднее области"},
    {"ArrayMax1", T::Caption, "Array Max", "Максимум области"},
    {"ArrayMin1", T::Caption, "Array Min", "Минимум области"},
    {"ArrayAll1", T::Caption, "Array All", "Всё по области"},
    {"ArrayType1", T::Caption, "Array Type", "Форма области"},
    {"Rectangle1", T::Caption, "Rectangle", "Прямоугольник"},
    {"Ellipse1", T::Caption, "Ellipse", "Эллипс"},
    // Palette popup menu
    {"Other1", T::Caption, "Other...", "Другая..."},
    // Setup panel labels
    {"SetupFilmFramesLabel", T::Caption, "Film frames", "Кадров фильма"},
    {"SetupFrameTimeLabel", T::Caption, "Frame time", "Время кадра"},
    {"SetupSumCountLabel", T::Caption, "Sum count", "Число сумм"},
    {"SetupLanguageLabel", T::Caption, "Language", "Язык"},
    {"SetupPointsLabel", T::Caption, "Points Count", "Нумерация"},
    {"SetupFixedMinLabel", T::Caption, "Fixed Min", "Фикс. мин"},
    {"SetupFixedMaxLabel", T::Caption, "Fixed Max", "Фикс. макс"},
    {"SetupLimitLabel", T::Caption, "Limit", "Порог"},
    // Setup panel check boxes
    {"AutoSaveCB", T::Caption, "AutoSave", "Автосохранение"},
    {"FullScreenCB", T::Caption, "FullScreen", "Полный экран"},
    {"FixedRangeCB", T::Caption, "FixedRange", "Фикс. диапазон"},
    {"BigButtonsCB", T::Caption, "BigButtons", "Большие кнопки"},
    {"AutoIsothermCB", T::Caption, "Auto Isotherm", "Автоизотерма"},
    {"MenuVisibleCB", T::Caption, "MenuVisible", "Показать меню"},
    {"IntegerCB", T::Caption, "Integer", "Целые"},
    {"SavebyF2CB", T::Caption, "Save by F2", "Сохранять по F2"},
    {"ReadDTICB", T::Caption, "Read DTI", "Читать DTI"},
    {"NightModeCB", T::Caption, "Night mode", "Ночной режим"},
    // Cancel buttons of the value panels and the setup panel
    {"FixedLevelCancelBtn", T::Caption, "&Cancel", "Отмена"},
    {"FixedLevel2CancelBtn", T::Caption, "&Cancel", "Отмена"},
    {"SetupCancelBtn", T::Caption, "&Cancel", "Отмена"},
    // Statistic abbreviations drawn on the image
    {"0", T::StatText, "Min", "Мин"},
    {"1", T::StatText, "Max", "Мкс"},
    {"2", T::StatText, "Avg", "Срд"},
    {"3", T::StatText, "Pts", "Тчк"},
    {"4", T::StatText, "P", "Т"},
    // Info labels
    {"XLab", T::Caption, "X:", "Х:"},
    {"YLab", T::Caption, "Y:", "У:"},
    {"MaxLab", T::Caption, "Max:", "Мкс:"},
    {"MinLab", T::Caption, "Min:", "Мин:"},
    {"AvgLab", T::Caption, "Avg:", "Срд:"},
    {"PtsLab", T::Caption, "Pts:", "Тчк:"},
    {"MaximumLabel", T::Caption, "Maximum:", "Максимум:"},
    {"MinimumLabel", T::Caption, "Minimum:", "Минимум:"},
    {"FrsLab", T::Caption, "Frs:", "Кры:"},
    {"FrmLab", T::Caption, "Frm:", "Кдр:"},
    {"IsoLab", T::Caption, "Iso:", "Изо:"},
    {"TimLab", T::Caption, "Tim:", "Врм:"},
    {"FrtLab", T::Caption, "Frt:", "ВрК:"},
    {"InfoLabel", T::Caption, "Info:", "Инф:"},
    {"Label18", T::Caption, "FileName:", "ИмяФайла:"},
    {"BlLab", T::Caption, "Bl:", "Шт.:"},
    {"ThLab", T::Caption, "Th:", "ТД:"},
    // Video panel
    {"VideoPanel", T::Caption, "Initializing Video...", "Запуск видео..."},
    // Main menu "File"
    {"File1", T::Caption, "File", "Файл"},
    {"New1", T::Caption, "New", "Новый"},
    {"Open1", T::Caption, "Open [F1]", "Открыть [F1]"},
    {"Save1", T::Caption, "Save [F2]", "Сохранить [F2]"},
    {"SaveAs1", T::Caption, "Save As... [Alt+F2]", "Сохранить как... [Alt+F2]"},
    {"ImageType1", T::Caption, "Image Type", "Тип изображения"},
    {"ImageOnly4", T::Caption, "Image Only", "Только изображение"},
    {"ImageOnly5", T::Caption, "Image+Scale", "Изображение+Шкала"},
    {"ImageOnly6", T::Caption, "Image+Scale+Info", "Изображение+Шкала+Инфо"},
    {"SaveImage1", T::Caption, "Save Image... [P]", "Сохранить изображение... [P]"},
    {"Multy1", T::Caption, "Multy [Tab]", "Мульти [Tab]"},
    {"Print1", T::Caption, "Print...", "Печать..."},
    {"Exit1", T::Caption, "Exit [Alt+X]", "Выход [Alt+X]"},
    // Main menu "Edit"
    {"Edit1", T::Caption, "Edit", "Правка"},
    {"CopyImage1", T::Caption, "Copy Image [Ctrl+C]", "Копировать изображение [Ctrl+C]"},
    {"CopyMarkers1", T::Caption, "Copy Markers [Ctrl+V]", "Копировать маркеры [Ctrl+V]"},
    {"CopyInfo1", T::Caption, "Copy Info", "Копировать информацию"},
    {"ShowMinMax1", T::Caption, "Show Min/Max", "Показать мин/макс"},
    {"DoubleMinMax1", T::Caption, "Double Min/Max", "Двойной мин/макс"},
    {"Emissivity1", T::Caption, "Emissivity [E]", "Излучательная способность [E]"},
    {"RealTemperature1", T::Caption, "Real Temperature [Alt+E]", "Реальная температура [Alt+E]"},
    // Main menu "Scan"
    {"Scan1", T::Caption, "Scan", "Сканирование"},
    {"Start1", T::Caption, "Start [F5]", "Пуск [F5]"},
    {"Stop1", T::Caption, "Stop [Esc]", "Стоп [Esc]"},
    {"Interface1", T::Caption, "Interface...", "Интерфейс..."},
    // Main menu "Tools"
    {"Tools1", T::Caption, "Tools", "Инструменты"},
    {"ThermoProfile1", T::Caption, "Thermo Profile [G]", "Пространственный график [G]"},
    {"TimeProfile1", T::Caption, "Time Profile [J]", "Временной график [J]"},
    {"Histogram1", T::Caption, "Histogram [H]", "Гистограмма [H]"},
    {"N3DMode1", T::Caption, "3D View [N]", "Трёхмерный вид [N]"},
    {"DateTimeMode1", T::Caption, "Date-Time Mode [D]", "Дата и время [D]"},
    {"FolderToFilm", T::Caption, "Folder to Film", "Папку в фильм"},
    {"FolderToJPG2", T::Caption, "Folder to JPG", "Папку в JPG"},
    {"Setup1", T::Caption, "Setup... [.]", "Настройки... [.]"},
    // Main menu "Panorama"
    {"Panoram1", T::Caption, "Panorama", "Панорама"},
    {"OpenPanFolder1", T::Caption, "Open Panoram Folder", "Открыть папку панорамы"},
    {"PanoramOptions1", T::Caption, "Panoram options", "Опции сложения"},
    {"Blending1", T::Caption, "Blending", "Смешивание"},
    {"ScanforPanHead1", T::Caption, "Search for Pan Head", "Поиск поворотной головки"},
    {"PanByFrames", T::Caption, "Start Panoram [P]", "Начать панораму [P]"},
    {"Strip1", T::Caption, "Start Strip [S]", "Начать полосу [S]"},
    {"PanoramHeadControl1", T::Caption, "Panoram Head Control", "Управление поворотной головкой"},
    {"Point01", T::Caption, "Move to >0< position", "Перейти в позицию >0<"},
    {"ChangeHeadPosition1", T::Caption, "Change position", "Изменить позицию"},
    {"AutoStitch", T::Caption, "Auto stitch", nullptr},
    // Main menu "Projection"
    {"Projection1", T::Caption, "Projection", "Проекция"},
    {"Sphere1", T::Caption, "Sphere", "Сфера"},
    {"Cylinder1", T::Caption, "Cylinder", "Цилиндр"},
    {"Transversal1", T::Caption, "Transversal", "Поперечный цилиндр"},
    {"Mercator1", T::Caption, "Mercator", "Меркатор"},
    {"Plane1", T::Caption, "Plane", "Плоскость"},
    {"FrontPlaneSwitch", T::Caption, "Front", "Спереди"},
    {"RightPlaneSwitch", T::Caption, "Right", "Справа"},
    {"RearPlaneSwitch", T::Caption, "Rear", "Сзади"},
    {"LeftPlaneSwitch", T::Caption, "Left", "Слева"},
    {"PolarLimited", T::Caption, "Polar limited", "Полярная ограниченная"},
    {"PolarFull", T::Caption, "Polar", "Полярная"},
    // Service menu
    {"ServiceFunctions", T::Caption, "_Service", "Сервис"},
};

const CaptionRow kOwnRows[] = {
    // Faces of the tool buttons: short words, the hints above carry the full names
    {"ScanSB", T::Caption, "Scan", "Скан"},
    {"OpenSB", T::Caption, "Open", "Откр"},
    {"SaveSB", T::Caption, "Save", "Сохр"},
    {"SaveBMPSB", T::Caption, "Img", "Изоб"},
    {"CopySB", T::Caption, "Copy", "Копи"},
    {"BMPFrameSB", T::Caption, "Type", "Тип"},
    {"DelSB", T::Caption, "Del", "Удал"},
    {"PalSB", T::Caption, "Pal", "Пал"},
    {"FrameSB", T::Caption, "Frm", "Кдр"},
    {"MinMaxAvgSB", T::Caption, "MMA", "МмС"},
    {"CropSB", T::Caption, "Zoom", "Увел"},
    {"View3dSB", T::Caption, "3D", "3D"},
    {"GraphSB", T::Caption, "Prof", "Проф"},
    {"HistogramSB", T::Caption, "Hist", "Гист"},
    {"TimeGraphSB", T::Caption, "Time", "Врем"},
    {"FontNSB", T::Caption, "Font", "Шрифт"},
    {"CopyPointsSB", T::Caption, "Mrk", "Мрк"},
    {"VideoSB", T::Caption, "Vid", "Вид"},
    {"SetupSB", T::Caption, "Set", "Наст"},
    {"PrintSB", T::Caption, "Prn", "Печ"},
    {"ExcelSB", T::Caption, "SLK", "SLK"},
    {"LockSB", T::Caption, "Lock", "Фикс"},
    {"LinkSB", T::Caption, "Link", "Связь"},
    {"CopyInfoSB", T::Caption, "Info", "Инфо"},
    // Setup panel
    {"PointsCB", T::Items, "Off|On", "Выкл|Вкл"},
    {"VideoSetupSB", T::Caption, "Video...", "Видео..."},
    {"SetupOkBtn", T::Caption, "&Ok", "Ок"},
    // Menu items the design's table leaves out. The wall and deviation statistics ("Array R In", "Array
    // R Out", "Array Sigma") and "Array Hor Level Correction" have no row: they keep the English text
    // they are made with in either language.
    {"ImageOnly7", T::Caption, "Scale Only", "Только шкала"},
    {"Ping1", T::Caption, "Ping Camera...", "Проверить связь с камерой..."},
    {"PanByStrips", T::Caption, "Pan by Strips", "Панорама из полос"},
    {"KeepOnPanning", T::Caption, "Keep on sanning", "Сканировать непрерывно"},
    {"KeepOnStripping", T::Caption, "Keep on stripping", "Снимать полосы непрерывно"},
    {"FoldertoJPG", T::Caption, "Folder to JPG", "Папку в JPG"},
    {"HotMetal1", T::Caption, "Hot Metal", "Раскалённый металл"},
    {"HotBlue1", T::Caption, "Hot Blue", "Раскалённый синий"},
    {"Gray1", T::Caption, "Gray", "Серая"},
    {"AdaptivePalette", T::Caption, "Adaptive Palette", "Адаптивная палитра"},
    {"Color", T::Caption, "Color...", "Цвет..."},
    {"Invert1", T::Caption, "Invert", "Инверсия"},
    // Service menu
    {"LogMemo", T::Caption, "LogMemo", "Журнал"},
    {"RemoveQorReg", T::Caption, "Remove Qor from Reg", "Удалить Qor из реестра"},
    {"ShowProgressForm", T::Caption, "Show Progress Form", "Показать окно хода работы"},
    {"Thermo2Frame", T::Caption, "Thermo Sensor Field", "Поле термодатчика"},
    {"TeleMetry2Clipboard", T::Caption, "TeleMetry2Clipboard", "Телеметрия в буфер обмена"},
    {"TwoArraysCorrect", T::Caption, "Two Arrays Hor Correction",
     "Выравнивание двух областей по горизонтали"},
    {"DecodeDualScan", T::Caption, "Decode Dual Scan", "Разделить двойное сканирование"},
    {"BoxMode", T::Caption, "Box Mode", "Режим коробки"},
    {"SurfaceMode", T::Caption, "Surface Mode", "Режим поверхности"},
    {"Resolution", T::Title, "Resolution", "Разрешение"},
    {"Optical1", T::Caption, "Optical", "Оптический"},
    {"Thermal1", T::Caption, "Thermal", "Тепловой"},
    {"AdjustDriverItem", T::Caption, "Adjust Qor Driver", "Настроить драйвер Qor"},
    {"MoveHeadUpDn", T::Caption, "MoveHeadUpDn", "Головку вверх-вниз"},
    {"tabTan21", T::Caption, "tab Tan2", "Таблица Tan2"},
    {"SetAutoAspect", T::Caption, "Set Auto Aspect", "Пропорции по головке"},
    {"UnrollSphere1", T::Caption, "Unroll Sphere", "Развернуть сферу"},
    {"ProjectStrip1", T::Caption, "Project Strip", "Проецировать полосу"},
    {"ProjectFrame1", T::Caption, "ProjectFrame", "Проецировать кадр"},
    {"CreateaDTVandappendDTV1", T::Caption, "Create aDTV and append DTV", "Создать aDTV и добавить DTV"},
    {"ShowPanDialog", T::Caption, "Show Pan Dialog", "Показать окно панорамы"},
    {"AllOrders1", T::Title, "All Orders", "Все порядки"},
    {"TryAllOrders1", T::Caption, "Try All Orders", "Перебрать все порядки"},
    {"AllOrdersStitch", T::Caption, "Stitch", "Сшивать"},
    {"AllOrdersProject", T::Caption, "Project", "Проецировать"},
    {"Calibrating1", T::Caption, "Calibrating", "Калибровка"},
    {"PanoInteractive", T::Caption, "Pano Interactive", "Панорама с подтверждением"},
    {"isHalfSpeedStrip", T::Caption, "HalfSpeedStrip", "Полоса на половинной скорости"},
    {"ProgressiveScan", T::Caption, "Scan Progressive", "Прогрессивная развёртка"},
    {"PureData1", T::Caption, "Scan Pure Data", "Сканировать без обработки"},
    {"TeleMetry", T::Caption, "TeleMetry", "Телеметрия"},
    {"ButterFly1", T::Title, "Butter Fly", "Бабочка"},
    {"ButterAutoFocus1", T::Caption, "AutoFocus", "Автофокус"},
    {"Focus1", T::Caption, "Focus", "Фокус"},
    {"ButterShaker", T::Caption, "Shaker", "Встряхивание"},
    // Tray menu
    {"Show1", T::Caption, "Show", "Показать"},
    {"Hide1", T::Caption, "Hide", "Скрыть"},
    {"Close1", T::Caption, "Exit", "Выход"},
    // The log window's menu
    {"Eiit1", T::Title, "File", "Файл"},
    {"AlwaysOnTopItem", T::Caption, "AlwaysOnTop", "Поверх всех окон"},
    {"AutoSave1", T::Caption, "AutoSave", "Автосохранение"},
    {"SaveLogMenuItem", T::Caption, "Save", "Сохранить"},
    {"ExitItem", T::Caption, "Exit", "Выход"},
    // Big buttons, tool panels and the panels over the image
    {"SaveNamePanel", T::Caption, "Save (F2)", "Сохранить (F2)"},
    {"SaveCommentNamePanel", T::Caption, "(Alt+F2)", "(Alt+F2)"},
    {"OpenNamePanel", T::Caption, "Open (F1)", "Открыть (F1)"},
    {"OptionsNamePanel", T::Caption, "Options", "Параметры"},
    {"ClearPanel", T::Hint, "Remove Markers", "Удалить маркеры"},
    {"ClearNamePanel", T::Caption, "Clear", "Очистить"},
    {"PrevNamePanel", T::Caption, "Previous", "Назад"},
    {"NextNamePanel", T::Caption, "Next", "Вперёд"},
    {"SetNamePanel", T::Caption, "Video", "Видео"},
    {"SoundImage", T::Hint, "Play the spoken comment", "Прослушать голосовой комментарий"},
    {"Pal1NamePanel", T::Caption, "Pal1 (1)", "Пал1 (1)"},
    {"Pal2NamePanel", T::Caption, "Pal2 (2)", "Пал2 (2)"},
    {"Pal3NamePanel", T::Caption, "Pal3 (3)", "Пал3 (3)"},
    {"Pal4NamePanel", T::Caption, "Pal4 (4)", "Пал4 (4)"},
    {"Pal5NamePanel", T::Caption, "Pal5 (5)", "Пал5 (5)"},
    {"Pal6NamePanel", T::Caption, "Pal6 (6)", "Пал6 (6)"},
    {"Pal7NamePanel", T::Caption, "Pal7 (7)", "Пал7 (7)"},
    {"Pal8NamePanel", T::Caption, "Pal8 (8)", "Пал8 (8)"},
    {"PalRotateNamePanel", T::Caption, "Rotate (9)", "Сдвиг (9)"},
    {"PalInverseNamePanel", T::Caption, "Inv (Alt+9)", "Инв (Alt+9)"},
    {"PalIsoNamePanel", T::Caption, "Iso (I)", "Изо (I)"},
    {"PalOtherNamePanel", T::Caption, "Setup [.]", "Настройки [.]"},
    {"Speed0NamePanel", T::Caption, "Spd0 (F12)", "Скр0 (F12)"},
    {"Speed1NamePanel", T::Caption, "Spd1 (F11)", "Скр1 (F11)"},
    {"Speed2NamePanel", T::Caption, "Spd2 (F10)", "Скр2 (F10)"},
    {"Speed3NamePanel", T::Caption, "Spd3 (F9)", "Скр3 (F9)"},
    {"Range1NamePanel", T::Caption, "R1 (Alt+1)", "Д1 (Alt+1)"},
    {"Range2NamePanel", T::Caption, "R2 (Alt+2)", "Д2 (Alt+2)"},
    {"Range3NamePanel", T::Caption, "R3 (Alt+3)", "Д3 (Alt+3)"},
    {"SumNamePanel", T::Caption, "Sum", "Сумма"},
    {"FilmNamePanel", T::Caption, "Film (F)", "Фильм (F)"},
    {"LaserNamePanel", T::Caption, "Laser", "Лазер"},
    {"StripNamePanel", T::Caption, "Strip (S)", "Полоса (S)"},
    {"PanoNamePanel", T::Caption, "Pano (P)", "Панорама (P)"},
    {"UpPanel", T::Caption, "Up", "Вверх"},
    {"DownPanel", T::Caption, "Down", "Вниз"},
    {"FixedLevelOKBtn", T::Caption, "&Ok", "Ок"},
    {"FixedLevel2OKBtn", T::Caption, "&Ok", "Ок"},
    {"HeatDistanceLabel", T::Caption, "Distance", "Расстояние"},
    {"HeatThicknessLabel", T::Caption, "Thickness", "Толщина"},
    {"HeatDensityLabel", T::Caption, "Density", "Плотность"},
    {"HeatSpecificHeatLabel", T::Caption, "SpecificHeat", "Удельная теплоёмкость"},
    {"CountHeatCB", T::Caption, "Count Heat", "Считать тепло"},
    {"ReferenceCB", T::Caption, "Reference", "Эталон"},
    {"HeatOkBtn", T::Caption, "&Ok", "Ок"},
    {"HeatCancelBtn", T::Caption, "&Cancel", "Отмена"},
    {"FixedLevelLabel", T::Caption, "Fixed Level", "Фиксированный уровень"},
    {"ClosePanel", T::Caption, "X Close", "X Закрыть"},
    {"LevLabel", T::Caption, "Spix:", "Sпкс:"},
    {"RngLabel", T::Caption, "Sarr:", "Sобл:"},
};

// The palette editor.
const CaptionRow kPaletteFormRows[] = {
    {"", T::WindowCaption, "Palette", "Палитра"},
    {"Panel16", T::Hint, "Black", "Чёрный"},
    {"Panel7", T::Hint, "Gray", "Серый"},
    {"Panel8", T::Hint, "White", "Белый"},
    {"Panel15", T::Hint, "Silver", "Серебристый"},
    {"Panel1", T::Hint, "Red", "Красный"},
    {"Panel9", T::Hint, "Maroon", "Тёмно-бордовый"},
    {"Panel6", T::Hint, "Yellow", "Жёлтый"},
    {"Panel14", T::Hint, "Olive", "Оливковый"},
    {"Panel2", T::Hint, "Lime", "Салатовый"},
    {"Panel10", T::Hint, "Green", "Зелёный"},
    {"Panel4", T::Hint, "Aqua", "Голубой"},
    {"Panel12", T::Hint, "Teal", "Сине-зелёный"},
    {"Panel3", T::Hint, "Blue", "Синий"},
    {"Panel11", T::Hint, "Navy", "Тёмно-синий"},
    {"Panel5", T::Hint, "Fuchsia", "Фуксия"},
    {"Panel13", T::Hint, "Purple", "Пурпурный"},
    {"Panel24", T::Hint, "Orange", "Оранжевый"},
    {"Panel25", T::Hint, "Brown", "Коричневый"},
    {"Panel29", T::Hint, "Forest", "Лесной зелёный"},
    {"Panel26", T::Hint, "Violet", "Фиолетовый"},
    {"Panel27", T::Hint, "River", "Речной синий"},
    {"Edit1", T::Hint, "Red", "Красный"},
    {"Edit2", T::Hint, "Green", "Зелёный"},
    {"Edit3", T::Hint, "Blue", "Синий"},
    {"InvertBtn", T::Caption, "Inv", "Инв"},
    {"InvertBtn", T::Hint, "Invert", "Инвертировать"},
    {"RotateBtn", T::Caption, "Rot", "Сдв"},
    {"RotateBtn", T::Hint, "Rotate", "Сдвинуть по кругу"},
    {"ResetBtn", T::Hint, "Restore", "Восстановить"},
    {"SavePalSB", T::Hint, "Save", "Сохранить"},
    {"OpenPalSB", T::Hint, "Load", "Загрузить"},
    {"BitBtn2", T::Caption, "&Cancel", "Отмена"},
    {"BitBtn1", T::Caption, "&Ok", "Ок"},
};

// The print window; its caption carries the number of pictures and is composed where it is set.
const CaptionRow kPrintFormRows[] = {
    {"PrintBtn", T::Caption, "P", "П"},
    {"PrintBtn", T::Hint, "Print (Space)", "Печать (пробел)"},
    {"AddBtn", T::Hint, "Add Image (Enter)", "Добавить изображение (Enter)"},
    {"DeleteBtn", T::Hint, "Delete (Del)", "Удалить (Del)"},
    {"CommentCB", T::Hint, "Comment", "Комментарий"},
};

// "Frames to Save".
const CaptionRow kFilmSaveFormRows[] = {
    {"", T::WindowCaption, "Frames to Save", "Сохраняемые кадры"},
    {"GroupBox1", T::Title, "Frames", "Кадры"},
    {"AllRB", T::Caption, "All", "Все"},
    {"CurrentRB", T::Caption, "Current", "Текущий"},
    {"NumbersRB", T::Caption, "Frames from", "Кадры с"},
    {"FramesStrRB", T::Caption, "Frames", "Кадры"},
    {"EveryRB", T::Caption, "Every", "Каждый"},
    {"FramesStrEdit", T::Hint, "Frame numbers and ranges separated by commas, e.g. 1-10,15",
     "Номера и диапазоны кадров через запятую, например 1-10,15"},
    {"Label1", T::Caption, "from", "начиная с"},
    {"Label2", T::Caption, "to:", "по:"},
    {"Button1", T::Caption, "&Ok", "Ок"},
    {"Button2", T::Caption, "Cancel", "Отмена"},
};

// The three graph windows share their buttons; each one's caption is composed where it is set.
const CaptionRow kGraphFormRows[] = {
    {"GraphCopySB", T::Caption, "Cp", "Коп"},
    {"GraphCopySB", T::Hint, "Copy", "Копировать"},
    {"BkGroundSB", T::Caption, "Inv", "Инв"},
    {"BkGroundSB", T::Hint, "Invert Background", "Инвертировать фон"},
    {"HorSB", T::Hint, "Horizontal lines", "Горизонтальные линии"},
    {"VerSB", T::Hint, "Vertical lines", "Вертикальные линии"},
    {"GraphRemoveSB", T::Caption, "Del", "Удал"},
    {"GraphRemoveSB", T::Hint, "Remove profiles", "Удалить графики"},
    {"GraphColorSB", T::Caption, "Pal", "Пал"},
    {"GraphColorSB", T::Hint, "Rainbow palette", "Радужная палитра"},
    {"SaveGraphSLKBtn", T::Hint, "Excel", "Экспорт в Excel"},
    {"DistancePanel", T::Hint, "Length of the profile: click to calibrate",
     "Длина профиля: щелчок задаёт масштаб"},
};

// The head control window.
const CaptionRow kQorCtrlRows[] = {
    {"", T::WindowCaption, "Qor Ctrl Form", "Управление головкой Qor"},
    {"Refrsh_Qor_Values", T::Caption, "Refresh Qor Values", "Обновить значения Qor"},
    {"PreWrite_Qor_Values", T::Caption, "PreWrite Qor Values", "Подготовить запись значений Qor"},
    {"Write_Qor_Values", T::Caption, "Write Qor Values", "Записать значения Qor"},
    {"RewriteBTname", T::Caption, "Rewrite BT name", "Переписать имя BT"},
    {"UpdateQorState", T::Caption, "Update Qor State", "Обновить состояние Qor"},
    {"TrackTo", T::Caption, "Track To", "Вести к..."},
    {"TurnDownReprtng", T::Caption, "TurnDownReprtng", "Отключить отчёты"},
    {"FixThermoD", T::Caption, "Fix ThermoD", "Фиксировать ThermoD"},
    {"KeyHelp1", T::Caption, "[K] - toggles PushToTrack", "[K] - вкл/выкл «Вести при нажатии»"},
    {"KeyHelp2", T::Caption, "[BkSps] stops turning", "[BkSps] останавливает поворот"},
    {"KeyHelp3", T::Caption, "[R] restarts Qor", "[R] перезапускает Qor"},
    {"KeyHelp4", T::Caption, "[A] toggles Autotrack mode", "[A] вкл/выкл автослежение"},
    {"KeyHelp5", T::Caption, "[T] tracks to...", "[T] ведёт к..."},
    {"KeyHelp6", T::Caption, "[U] starts update", "[U] запускает обновление"},
    {"VLE", T::Headers, "Key|Value", "Ключ|Значение"},
    // The head's status bits (bit 0 of the second status byte has no name), then the two switches of the user
    {"Qor_Status_CLB", T::Items,
     "Autotrack|Searching|HorPreSearchin|VerPreSearchin|FineTrack|KickMode|EquatorScan|ErrorState|"
     "|Reversed Presearch|BottomCounterReached|TopCounterReached|VoltageReached|"
     "QuarterSpeed|HalfSpeed|Vertical2Report|Push To Track|Update All @ 10 Hz",
     "Автослежение|Поиск|Предпоиск по горизонтали|Предпоиск по вертикали|Точное слежение|Режим толчка|"
     "Обзор по экватору|Ошибка||Обратный предпоиск|Нижний предел счётчика|"
     "Верхний предел счётчика|Напряжение достигнуто|Четверть скорости|Половина скорости|"
     "Второй отчёт по вертикали|Вести при нажатии|Обновлять всё @ 10 Гц"},
};

// The comment window.
const CaptionRow kInfoFormRows[] = {
    {"", T::WindowCaption, "Information", "Информация"},
    {"KeyboardBtn", T::Caption, "Keyboard", "Клавиатура"},
    {"SoundBtn", T::Caption, "Sound", "Звук"},
    {"CancelBtn", T::Caption, "Cancel [Esc]", "Отмена [Esc]"},
    {"OkBtn", T::Caption, "Ok [Enter]", "Ок [Enter]"},
    {"KeptSoundLabel", T::Caption,
     "The spoken comment recorded for the save that failed goes with this save; Sound records a new one",
     "Голосовой комментарий, записанный для несостоявшегося сохранения, войдёт в это сохранение; "
     "«Звук» запишет новый"},
};

const CaptionRow kInterfaceFormRows[] = {
    {"", T::WindowCaption, "Camera type", "Тип камеры"},
    {"GroupBox1", T::Title, "Camera Type", "Тип камеры"},
    {"LanRB", T::Caption, "LAN Interface", "Интерфейс LAN"},
    {"USBRB", T::Caption, "USB Interface", "Интерфейс USB"},
    {"OkBtn", T::Caption, "&Ok", "Ок"},
};

// The progress window; its caption names the job, composed where the job sets its position.
const CaptionRow kProgressFormRows[] = {
    {"", T::WindowCaption, "Progress", "Ход работы"},
    {"CancelBtn", T::Caption, "Cancel", "Отмена"},
};

const CaptionRow kActivateTCPServerFormRows[] = {
    {"", T::WindowCaption, "ActivateTCPServerForm", "Запуск TCP-сервера"},
    {"Label1", T::Caption, "IP-Address", "IP-адрес"},
    {"Label2", T::Caption, "Port No", "Номер порта"},
    {"OkBtn", T::Caption, "&Ok", "Ок"},
    {"CancelBtn", T::Caption, "&Cancel", "Отмена"},
};

const CaptionRow kFilmProcessFormRows[] = {
    {"", T::WindowCaption, "Film Process", "Обработка фильма"},
};

const CaptionRow kOpenFormRows[] = {
    {"", T::WindowCaption, "Open", "Открыть"},
    {"FilterCB", T::Items, "DTV files (*.dtv)", "Файлы DTV (*.dtv)"},
};

// The calibration form. Its tabs are captioned where the program's windows are (a tab bar has no
// properties for them), from the composed texts below.
const CaptionRow kCalibrFormRows[] = {
    {"", T::WindowCaption, "Calibration", "Калибровка"},
    {"CalibrSG", T::Headers, "No|Data|Signal|T°C|TExp|Thermod", "№|Данные|Сигнал|T°C|TЭксп|Термод"},
    {"ExpLE", T::Headers, "Parameter|Value", "Параметр|Значение"},
    {"ExpLE", T::Items, "Amplification|Signal0|Exp_A|Exp_B", "Усиление|Сигнал0|Эксп_A|Эксп_B"},
    {"ParamsLE", T::Items,
     "CameraNo|CameraType|Speed|Width|Height|Set|ThermoDelta|RefPoint|Emissivity|Ambient",
     "Номер камеры|Тип камеры|Скорость|Ширина|Высота|Уставка|Термодельта|Репер|Излучательность|"
     "Окружение"},
    {"RefCB", T::Caption, "Ref.Pnt.", "Репер"},
    {"EmissivityBtn", T::Caption, "Emissivity", "Излучательность"},
    {"AmbientBtn", T::Caption, "Ambient", "Окружение"},
    {"AmbientCB", T::Caption, "Amb.", "Окр."},
    {"OrvantPanel", T::Hint, "Click: copy the point table", "Щелчок: копировать таблицу точек"},
    {"SpeedLabel", T::Caption, "Speed:", "Скорость:"},
    {"ResLabel", T::Caption, "Resonans:", "Резонанс:"},
    {"AmpLabel", T::Caption, "Amplitude:", "Амплитуда:"},
    {"UK1Label", T::Caption, "UKadr1:", "УКадр1:"},
    {"UK2Label", T::Caption, "UKadr2:", "УКадр2:"},
    {"UK3Label", T::Caption, "UKadr3:", "УКадр3:"},
    {"ReadBtn", T::Caption, "Read", "Прочитать"},
    {"WriteBtn", T::Caption, "Write", "Записать"},
    {"WriteShortBtn", T::Hint, "WriteShort", "Записать кратко"},
    {"MinBatLabel", T::Caption, "Min Bat", "Мин. батареи"},
    {"LimBatLabel", T::Caption, "Lim Bat", "Порог батареи"},
    {"MaxBatLabel", T::Caption, "Max Bat", "Макс. батареи"},
    {"DelayLabel", T::Caption, "Delay:", "Задержка:"},
    {"EdgeLabel", T::Caption, "Edge:", "Край:"},
    {"CenterLabel", T::Caption, "Center:", "Центр:"},
    {"SectorsLabel", T::Caption, "Sectors:", "Секторы:"},
    {"AutoSaveCB", T::Caption, "AutoSave", "Автосохранение"},
    {"ShowGeoCB", T::Caption, "ShowGeo", "Геометрия"},
    {"ShowGeoCB", T::Hint, "Show the mirror sector geometry in place of the chart",
     "Показать геометрию секторов зеркала вместо графика"},
    {"CalibrSaveBB", T::Caption, "Save", "Сохранить"},
    {"CalibrLoadBB", T::Caption, "Load", "Загрузить"},
    {"LockCenterCB", T::Caption, "Lock center", "Фикс. центр"},
    {"LockEdgeCB", T::Caption, "Lock edge", "Фикс. край"},
};

// The 3-D view: its context menu. A menu item shows its key after a tab, as the window wrote it.
const CaptionRow kGLviewRows[] = {
    {"", T::WindowCaption, "GLview", "Трёхмерный вид"},
    {"aGridOnly", T::Caption, "Grid Only\tG", "Только сетка\tG"},
    {"aLighting", T::Caption, "Lighting\tL", "Освещение\tL"},
    {"aProcessPano", T::Caption, "Process Pano", "Обработать панораму"},
    {"F11", T::Caption, "Toggle Full Screen\tF11", "Полный экран\tF11"},
    {"aCoordinateGrid", T::Caption, "CoordinateGrid\tM", "Координатная сетка\tM"},
    {"Animation1", T::Title, "Animation", "Анимация"},
    {"aDynamic", T::Caption, "Dynamic\tD", "Вращение\tD"},
    {"aScalingDynamic", T::Caption, "Scaling Dynamic\tCtrl+Alt+S", "Пульсация рельефа\tCtrl+Alt+S"},
    {"aExit", T::Caption, "aExit\tCtrl+N", "Закрыть\tCtrl+N"},
    {"aPrint", T::Caption, "aPrint", "Сведения об OpenGL"},
    {"SaveEveryFrame", T::Caption, "Save Every Frame\tF2", "Сохранять каждый кадр\tF2"},
    {"Projection1", T::Title, "Projection", "Проекция"},
    {"apEquidistant", T::Caption, "Equidistant\tCtrl+1", "Равнопромежуточная\tCtrl+1"},
    {"apPolar", T::Caption, "Polar\tCtrl+2", "Полярная\tCtrl+2"},
    {"apSphere", T::Caption, "Sphere\tCtrl+3", "Сфера\tCtrl+3"},
    {"apBox", T::Caption, "Box\tCtrl+4", "Коробка\tCtrl+4"},
    {"apBoxCylinder", T::Caption, "Box_Cylinder :)\tCtrl+5", "Коробка_цилиндр :)\tCtrl+5"},
    {"apCylinder", T::Caption, "Cylinder\tCtrl+6", "Цилиндр\tCtrl+6"},
    {"RadialLevel", T::Caption, "RadialLevel\tCtrl+9", "Радиальный уровень\tCtrl+9"},
    {"BiasProjection", T::Caption, "Bias\tCtrl+0", "Смещение\tCtrl+0"},
    {"ServiceSwitches1", T::Title, "Service Switches", "Сервисные переключатели"},
    {"VertexNumberLimits1", T::Title, "VertexNumberLimits", "Предел числа вершин"},
    {"BoxSideTexture1", T::Title, "Box Side Texture", "Текстура грани коробки"},
    {"aShaderForGLSL11", T::Caption, "Shader for GLSL 1.1+", "Шейдер для GLSL 1.1+"},
    {"aUseShader", T::Caption, "aUseShader\tF9", "Цветовой шейдер\tF9"},
    {"aColour", T::Caption, "Colour Material\tC", "Цвет материала\tC"},
    {"aSmoothShade", T::Caption, "Smooth Shade\tCtrl+S", "Плавное затенение\tCtrl+S"},
    {"aTransparency", T::Caption, "Transparency\tCtrl+T", "Прозрачность\tCtrl+T"},
    {"aBlending", T::Caption, "Blending\tCtrl+B", "Смешивание\tCtrl+B"},
    {"aShowStatus", T::Caption, "Show Status\tCtrl+Alt+S", "Показать состояние\tCtrl+Alt+S"},
};

// The video window of the two-window layouts: no border, so its caption shows in the task bar only.
const CaptionRow kFormVideoRows[] = {
    {"", T::WindowCaption, "Video", "Видео"},
};

// The zero-position dialog; its notice is chosen by language where it is shown.
const CaptionRow kSet0DialogRows[] = {
    {"", T::WindowCaption, "Set >0< position", "Установка позиции >0<"},
    {"OkBtn", T::Caption, "OK", "Ок"},
    {"CancelBtn", T::Caption, "Cancel", "Отмена"},
};

// The log window; its menu belongs to the main window's rows, as the main window owns it.
const CaptionRow kLoggerRows[] = {
    {"", T::WindowCaption, "logger", "Журнал"},
};

// Texts composed where they are shown. A notice is kept as composed and put into the language where it
// is drawn, so the values in it (file names, reasons from the readers, command names) are matched here.
const CaptionRow kTexts[] = {
    // Captions composed with the state of their window
    {"", T::Text, "Print", "Печать"},
    {"", T::Text, "Progress", "Ход работы"},
    {"", T::Text, "Print %1 image(s)", "Печать, изображений: %1"},
    {"", T::Text, "On", "Вкл"},
    {"", T::Text, "Off", "Выкл"},
    {"", T::Text, "Thermo Profile", "Пространственный график"},
    {"", T::Text, "Time Profile", "Временной график"},
    {"", T::Text, "Histogram", "Гистограмма"},
    {"", T::Text, "Sum Count:", "Суммация:"},
    {"", T::Text, "Fixed Level", "Фиксированный уровень"},
    {"", T::Text, "Enter Repper Value", "Введите значение репера"},
    {"", T::Text, "Focus", "Фокус"},
    {"", T::Text, "Time Delta", "Шаг времени"},
    {"", T::Text, "Average Value", "Среднее значение"},
    {"", T::Text, "Array In Alpha", "Альфа внутри области"},
    {"", T::Text, "Array Out Alpha", "Альфа снаружи области"},
    {"", T::Text, "T In:", "T внутри:"},
    {"", T::Text, "Out:", "Снаружи:"},
    {"", T::Text, "Hor:", "Гор:"},
    {"", T::Text, "Lns:", "Стр:"},
    {"", T::Text, "DTV FILE SAVED...", "DTV-ФАЙЛ СОХРАНЁН..."},
    {"", T::Text, "Connecting to IR-Camera... Please wait.", "Соединение с камерой... Пожалуйста, подождите"},
    {"", T::Text, "Deflector rate %1", "Частота дефлектора %1"},
    {"", T::Text, "Choose Folder with Panorama", "Выберите папку с панорамой"},
    {"", T::Text, "Load", "Загрузить"},
    // Dialogs and message boxes
    {"", T::Text, "Calidarix", kRussianProductName},
    {"", T::Text, "Confirm", "Подтверждение"},
    {"", T::Text, "Open DTV", "Открыть DTV"},
    {"", T::Text, "Save As", "Сохранить как"},
    {"", T::Text, "Save Picture", "Сохранить изображение"},
    // The file types of the file dialogs
    {"", T::Text, "%1 - files", "Файлы %1"},
    {"", T::Text, "BMP - fies", "Файлы BMP"},
    {"", T::Text, "IR Palette", "ИК-палитра"},
    {"", T::Text, "Microsoft Palette\u00ae", "Палитра Microsoft\u00ae"},
    {"", T::Text, "JPG - JPEG Bitmap (High Quality)", "JPG - JPEG (высокое качество)"},
    {"", T::Text, "JPG - JPEG Bitmap (Low Quality)", "JPG - JPEG (низкое качество)"},
    {"", T::Text, "BMP - Windows Bitmap", "BMP - точечный рисунок Windows"},
    {"", T::Text, "GIF - 256 Colors CompuServe GIF", "GIF - CompuServe GIF, 256 цветов"},
    {"", T::Text, "PNG - 16bit Portable Network Graphics", "PNG - 16-битный Portable Network Graphics"},
    {"", T::Text, "Delete %1 file(s)?", "Удалить файлы (%1)?"},
    {"", T::Text, "Delete file:\n%1?", "Удалить файл:\n%1?"},
    {"", T::Text, "Delete frame %1 from\n%2?", "Удалить кадр %1 из\n%2?"},
    {"", T::Text, "The settings could not be stored; they hold until the program ends.",
     "Настройки не удалось сохранить; они действуют до выхода из программы."},
    {"", T::Text, "The camera type could not be stored; it holds until the program ends.",
     "Тип камеры не удалось сохранить; он действует до выхода из программы."},
    {"", T::Text, "service mode", "сервисный режим"},
    // The registry file's damage, told at start-up: the message, then one reason a line
    {"", T::Text, "The registry file \"%1\" is damaged; what could not be read is left out:",
     "Файл реестра \"%1\" повреждён; то, что не удалось прочитать, пропущено:"},
    {"", T::Text, "Cannot read the registry file \"%1\"; its settings are not used:",
     "Файл реестра \"%1\" не читается; его настройки не используются:"},
    {"", T::Text,
     "The damaged registry file \"%1\" is kept as \"%2\"; a new one holds the settings that could be read",
     "Повреждённый файл реестра \"%1\" сохранён как \"%2\"; новый файл содержит настройки, которые удалось "
     "прочитать"},
    {"", T::Text, "Cannot move the damaged registry file \"%1\" aside:",
     "Повреждённый файл реестра \"%1\" не удаётся переименовать:"},
    {"", T::Text, "no header line", "нет строки заголовка"},
    {"", T::Text, "the file is empty", "файл пуст"},
    {"", T::Text, "the file is cut short (no end line)", "файл оборван (нет последней строки)"},
    {"", T::Text, "line %1: text after the end line", "строка %1: текст после последней строки"},
    {"", T::Text, "line %1: bad key path", "строка %1: неверный путь раздела"},
    {"", T::Text, "line %1: bad value", "строка %1: неверное значение"},
    {"", T::Text, "line %1: value of a key that could not be read",
     "строка %1: значение раздела, который не удалось прочитать"},
    {"", T::Text, "line %1: value outside a key", "строка %1: значение вне раздела"},
    {"", T::Text, "line %1: unknown line", "строка %1: непонятная строка"},
    {"", T::Text, "and %1 more", "и ещё %1"},
    {"", T::Text, "MCI open error\n%1", "Ошибка открытия звука\n%1"},
    {"", T::Text, "MCI play error\n%1", "Ошибка воспроизведения звука\n%1"},
    {"", T::Text, "MCI save error\n%1", "Ошибка сохранения звука\n%1"},
    {"", T::Text, "The on-screen keyboard \"%1\" could not be started.",
     "Экранную клавиатуру \"%1\" не удалось запустить."},
    {"", T::Text, "A page holds at most 9 pictures and the print list has %1. Delete %2 of them to print.",
     "На странице помещается не больше 9 изображений, а в списке печати их %1. Для печати удалите %2."},
    {"", T::Text, "Route file line %1 \"%2\" cannot be read: %3",
     "Строка %1 файла маршрута \"%2\" не читается: %3"},
    {"", T::Text, "no time of day", "нет времени суток"},
    {"", T::Text, "fewer than four fields", "меньше четырёх полей"},
    {"", T::Text, "the route position is not picket+metres", "привязка не в виде пикет+метры"},
    {"", T::Text, "the last field is not a whole number", "последнее поле не целое число"},
    {"", T::Text, "Line %1 of the pick file is no pick (time, picket+metres, name, line): \"%2\"",
     "Строка %1 файла пикетов не является пикетом (время, пикет+метры, имя, линия): \"%2\""},
    {"", T::Text, "This page layout holds %1 pictures: picture %2 of the print list was left out.",
     "На странице этой раскладки помещается изображений: %1; изображение %2 из списка печати не напечатано."},
    {"", T::Text, "The printer could not start a page.", "Принтер не смог начать страницу."},
    // The check of a typed number
    {"", T::Text, "Enter a number from %1 to %2", "Введите число от %1 до %2"},
    {"", T::Text, "Enter a whole number from %1 to %2", "Введите целое число от %1 до %2"},
    {"", T::Text, "Enter a number from %1 to %2, with \"%3\" as the decimal separator",
     "Введите число от %1 до %2, десятичный разделитель \"%3\""},
    {"", T::Text, "\"%1\" cannot be typed here. %2", "\"%1\" здесь не набирается. %2"},
    {"", T::Text, "Type a number with \".\" as the decimal separator",
     "Введите число, десятичный разделитель \".\""},
    {"", T::Text, "%1 is now %2. %3", "%1: теперь %2. %3"},
    {"", T::Text, "There is no profile to calibrate", "Нет профиля для калибровки"},
    {"", T::Text, "The lower alarm %1 lies above the upper alarm %2",
     "Нижний порог тревоги %1 выше верхнего %2"},
    // ... and of a named one
    {"", T::Text, "%1: Enter a number from %2 to %3", "%1: введите число от %2 до %3"},
    {"", T::Text, "%1: Enter a whole number from %2 to %3", "%1: введите целое число от %2 до %3"},
    {"", T::Text, "%1: Enter a number from %2 to %3, with \"%4\" as the decimal separator",
     "%1: введите число от %2 до %3, десятичный разделитель \"%4\""},
    // The setup panel's checks of its entries
    {"", T::Text, "%1 is not a valid integer value", "%1 — не целое число"},
    {"", T::Text, "%1 is below %2", "%1 меньше %2"},
    {"", T::Text, "%1 is not a valid floating point value", "%1 — не число"},
    {"", T::Text, "The printer could not finish the page.", "Принтер не смог закончить страницу."},
    {"", T::Text, "Save", "Сохранить"},
    // Notices over the image
    {"", T::Text, "%1: not available", "%1: недоступно"},
    {"", T::Text, "%1: failed", "%1: не удалось"},
    {"", T::Text, "%1: not now, %2 is running", "%1: сейчас нельзя, выполняется «%2»"},
    {"", T::Text, "%1: only while a scan runs, without a film or a sum",
     "%1: только во время сканирования, без записи фильма и суммирования"},
    {"", T::Text, "\"%1\" not loaded: %2", "\"%1\" не загружен: %2"},
    {"", T::Text, "\"%1\" holds %2 of %3 frames", "\"%1\": кадров %2 из %3"},
    {"", T::Text, "\"%1\" does not exist: the demo image is shown",
     "\"%1\" не существует: показано демонстрационное изображение"},
    {"", T::Text, "\"%1\" cannot be opened: it does not exist or cannot be reached",
     "\"%1\" не открывается: файла нет или он недоступен"},
    {"", T::Text, "The film of the review table, \"%1\", no longer exists",
     "Фильма таблицы просмотра, \"%1\", больше нет"},
    {"", T::Text, "No photo beside \"%1\" (a .jpg of the same name)",
     "Рядом с \"%1\" нет фотографии (файла .jpg с тем же именем)"},
    {"", T::Text, "The photo \"%1\" cannot be read", "Фотографию \"%1\" не удаётся прочитать"},
    {"", T::Text, "Film processing: the image shown is not a film",
     "Обработка фильма: показанное изображение не фильм"},
    {"", T::Text, "Film processing cancelled after %1 frames",
     "Обработка фильма прервана, обработано кадров: %1"},
    {"", T::Text, "Folder to Film: %1 frames written to \"%2\"%3",
     "Папку в фильм: в \"%2\" записано кадров: %1%3"},
    {"", T::Text, "Folder to JPG: %1 pictures written%2", "Папку в JPG: записано изображений: %1%2"},
    {"", T::Text, ", 1 file skipped: %1", ", пропущен 1 файл: %1"},
    {"", T::Text, ", %1 files skipped: %2", ", пропущено файлов — %1: %2"},
    {"", T::Text, ", cancelled", ", прервано"},
    {"", T::Text, "%1, cancelled", "%1, прервано"},
    {"", T::Text, "Maximum over the folder: no files are listed", "Максимум по папке: в списке нет файлов"},
    {"", T::Text, "Maximum over the folder: %1", "Максимум по папке: %1"},
    {"", T::Text, "Maximum over %1 files", "Максимум по файлам: %1"},
    {"", T::Text, "cancelled", "прервано"},
    // The frames of a film chosen in "Frames to Save"
    {"", T::Text, "\"%1\" in \"Frames from\" is not a whole number. %2.",
     "\"%1\" в поле «Кадры с» — не целое число. %2."},
    {"", T::Text, "\"%1\" in \"to\" is not a whole number. %2.", "\"%1\" в поле «по» — не целое число. %2."},
    {"", T::Text, "\"%1\" in \"Every\" is not a whole number. %2.",
     "\"%1\" в поле «Каждый» — не целое число. %2."},
    {"", T::Text, "\"%1\" in \"from\" is not a whole number. %2.",
     "\"%1\" в поле «начиная с» — не целое число. %2."},
    {"", T::Text, "Enter a frame number in \"Frames from\". %1.",
     "Введите номер кадра в поле «Кадры с». %1."},
    {"", T::Text, "Enter a frame number in \"to\". %1.", "Введите номер кадра в поле «по». %1."},
    {"", T::Text, "Enter a frame number in \"Every\". %1.", "Введите шаг в поле «Каждый». %1."},
    {"", T::Text, "Enter a frame number in \"from\". %1.", "Введите номер кадра в поле «начиная с». %1."},
    {"", T::Text, "The step in \"Every\" must be at least 1, not %1. %2.",
     "Шаг в поле «Каждый» должен быть не меньше 1, а не %1. %2."},
    {"", T::Text, "\"%1\" in \"Frames\" is not a frame number or a range such as 1-10.",
     "\"%1\" в поле «Кадры» — не номер кадра и не диапазон вида 1-10."},
    {"", T::Text, "Enter the frames to save in \"Frames\", for example 1-10,15.",
     "Введите сохраняемые кадры в поле «Кадры», например 1-10,15."},
    {"", T::Text, "No frame of \"%1\" lies in the film (frames 1 to %2).",
     "Ни один кадр из \"%1\" не входит в фильм (кадры с 1 по %2)."},
    {"", T::Text, "The film holds no frames.", "В фильме нет кадров."},
    {"", T::Text, "Recording: %1", "Запись: %1"},
    {"", T::Text, "Video: %1", "Видео: %1"},
    {"", T::Text, "no video device", "нет видеоустройства"},
    {"", T::Text, "there is no video device number %1", "нет видеоустройства с номером %1"},
    {"", T::Text, "video is already running", "видео уже запущено"},
    {"", T::Text, "video is not running", "видео не запущено"},
    {"", T::Text, "the video device cannot be opened", "видеоустройство не открывается"},
    {"", T::Text, "there is no video format number %1", "нет видеоформата с номером %1"},
    {"", T::Text, "the device gives no picture that can be converted to RGB",
     "устройство не даёт изображения, которое можно преобразовать в RGB"},
    {"", T::Text, "the device reports a frame size of %1 x %2", "устройство сообщает размер кадра %1 x %2"},
    {"", T::Text, "Video format: %1", "Формат видео: %1"},
    {"", T::Text, "Video frame: %1", "Кадр видео: %1"},
    {"", T::Text, "Video frame: drive C: is not mapped to a folder",
     "Кадр видео: диску C: не назначена папка"},
    {"", T::Text, "Video frame to image [0]: the video gave no frame",
     "Кадр видео в изображение [0]: видео не дало кадра"},
    {"", T::Text, "Film recording stopped: %1", "Запись фильма остановлена: %1"},
    {"", T::Text, "Calibration table is full (%1 points)", "Таблица калибровки заполнена (точек: %1)"},
    {"", T::Text, "Stitched with %1 frame(s) left out: %2", "Сшито без части кадров (%1): %2"},
    {"", T::Text, "Stitching %1: %2", "Сшивание %1: %2"},
    {"", T::Text, "cancelled, nothing written", "прервано, ничего не записано"},
    {"", T::Text,
     "The thermogram's temperature rule or camera fields are not finite numbers; it was not written",
     "Температурная шкала или поля камеры термограммы — не конечные числа; термограмма не записана"},
    {"", T::Text, "Fixed Level: a shift of %1 degrees would overflow the temperature rule; nothing changed",
     "Фиксированный уровень: сдвиг на %1 градусов переполнил бы температурную шкалу; ничего не изменено"},
    {"", T::Text, "Emissivity: a frame of one temperature is left as it is",
     "Излучательная способность: кадр одной температуры оставлен как есть"},
    {"", T::Text, "Real temperature: it equals the ambient temperature; nothing changed",
     "Реальная температура: она равна температуре окружения, ничего не изменено"},
    {"", T::Text, "Average frames: %1", "Усреднение кадров: %1"},
    {"", T::Text, "Noise: %1", "Шум: %1"},
    {"", T::Text, "Noise: the reference is %1 x %2 pixels, this thermogram %3 x %4",
     "Шум: эталон %1 x %2 пикселей, эта термограмма %3 x %4"},
    {"", T::Text, "Sum count: at least 1 frame is needed", "Число сумм: нужен хотя бы 1 кадр"},
    {"", T::Text, "TeleMetry2Clipboard: this frame carries no telemetry",
     "Телеметрия в буфер обмена: в этом кадре нет телеметрии"},
    {"", T::Text, "TeleMetry2Clipboard: frame %1 could not be read or carries no telemetry",
     "Телеметрия в буфер обмена: кадр %1 не прочитан или не содержит телеметрии"},
    {"", T::Text, "The panorama head does not answer", "Поворотная головка не отвечает"},
    {"", T::Text, "Search for Pan Head: no head answered",
     "Поиск поворотной головки: ни одна головка не ответила"},
    {"", T::Text, "Move to >0< position: no head connected", "Перейти в позицию >0<: головка не подключена"},
    {"", T::Text, "MoveHeadUpDn: no head connected", "Головку вверх-вниз: головка не подключена"},
    {"", T::Text, "Head reset [Enter]: no head connected", "Сброс головки [Enter]: головка не подключена"},
    {"", T::Text, "Head jog [%1]: no head connected", "Поворот головки [%1]: головка не подключена"},
    {"", T::Text, "Start Strip: a strip is running", "Начать полосу: полоса уже снимается"},
    {"", T::Text, "Start Strip refused: %1", "Начать полосу нельзя: %1"},
    {"", T::Text, "Start Strip [S]: no head connected", "Начать полосу [S]: головка не подключена"},
    {"", T::Text, "Strip saved without its vertical angles: %1",
     "Полоса сохранена без вертикальных углов: %1"},
    {"", T::Text, "Strip saved without its vertical angles: %1; %2",
     "Полоса сохранена без вертикальных углов: %1; %2"},
    {"", T::Text, "the head's vertical ratio is not known (%1 counts per %2 turns)",
     "передаточное число вертикальной оси головки неизвестно (%1 отсчётов на %2 оборотов)"},
    {"", T::Text, "the vertical counter did not go down (from %1 to %2)",
     "вертикальный счётчик не пошёл вниз (с %1 до %2)"},
    {"", T::Text, "the vertical counter went down by less than the header's smallest angle (from %1 to %2)",
     "вертикальный счётчик опустился меньше, чем на наименьший угол заголовка (с %1 до %2)"},
    {"", T::Text, "a vertical extent of %1 is more than the header holds",
     "вертикальный угол %1 больше, чем вмещает заголовок"},
    {"", T::Text, "an elevation of %1 is beyond what the header holds",
     "угол места %1 выходит за пределы того, что вмещает заголовок"},
    {"", T::Text, "Start Panoram: a panorama or strip is being started",
     "Начать панораму: панорама или полоса уже запускается"},
    {"", T::Text, "Set Auto Aspect: a picture this tall has no vertical extent",
     "Пропорции по головке: у изображения такой высоты нет вертикального угла"},
    // What a notice names: commands and the jobs that keep them waiting
    {"", T::Text, "Snapshot of this image", "Снимок этого изображения"},
    {"", T::Text, "Starting acquisition from the Scan button", "Запуск съёмки кнопкой сканирования"},
    {"", T::Text, "Strip scanning", "Съёмка полосы"},
    {"", T::Text, "Calibration form [Ctrl+Alt+.]", "Окно калибровки [Ctrl+Alt+.]"},
    {"", T::Text, "Calibration form [Ctrl+Alt+,]", "Окно калибровки [Ctrl+Alt+,]"},
    {"", T::Text, "Ping Camera (%1 refused: CALIDARIX_NETWORK=loopback)",
     "Проверка связи с камерой (%1 запрещён: CALIDARIX_NETWORK=loopback)"},
    {"", T::Text, "Ping Camera (no terminal program \"%1\")",
     "Проверка связи с камерой (нет программы терминала \"%1\")"},
    {"", T::Text, "Spoken comment (no sound file beside the thermogram)",
     "Голосовой комментарий (рядом с термограммой нет звукового файла)"},
    {"", T::Text, "Start Panoram", "Начать панораму"},
    {"", T::Text, "Show Pan Dialog", "Показать окно панорамы"},
    {"", T::Text, "3-D view", "Трёхмерный вид"},
    {"", T::Text, "Graph window", "Окно графика"},
    {"", T::Text, "Adaptive palette", "Адаптивная палитра"},
    {"", T::Text, "Close", "Закрыть"},
    {"", T::Text, "Delete", "Удаление"},
    {"", T::Text, "Film processing", "Обработка фильма"},
    {"", T::Text, "Folder to Film", "Папку в фильм"},
    {"", T::Text, "Folder to JPG", "Папку в JPG"},
    {"", T::Text, "Join", "Объединение"},
    {"", T::Text, "Frame of the review table", "Кадр таблицы просмотра"},
    {"", T::Text, "Frame", "Кадр"},
    {"", T::Text, "Invert palette", "Инверсия палитры"},
    {"", T::Text, "Isotherm", "Изотерма"},
    {"", T::Text, "Join a second image", "Присоединить второе изображение"},
    {"", T::Text, "Lock", "Фиксация шкалы"},
    {"", T::Text, "Maximum over the folder", "Максимум по папке"},
    {"", T::Text, "Merge scans", "Объединение сканов"},
    {"", T::Text, "Multy Screen", "Мульти"},
    {"", T::Text, "New", "Новый"},
    {"", T::Text, "Next or previous file", "Следующий или предыдущий файл"},
    {"", T::Text, "Open Panoram Folder", "Открыть папку панорамы"},
    {"", T::Text, "Open from the database program", "Открытие из программы базы данных"},
    {"", T::Text, "Open", "Открыть"},
    {"", T::Text, "Palette ramp", "Шкала палитры"},
    {"", T::Text, "Palette window", "Окно палитры"},
    {"", T::Text, "Palette", "Палитра"},
    {"", T::Text, "Posterize palette", "Постеризация палитры"},
    {"", T::Text, "Range", "Диапазон"},
    {"", T::Text, "Reverse palette", "Обращение палитры"},
    {"", T::Text, "Stitching", "Сшивание"},
    {"", T::Text, "Wheel", "Колесо мыши"},
    {"", T::Text, "Zoom", "Увеличение"},
    {"", T::Text, "stitching", "сшивание"},
    {"", T::Text, "the film processing", "обработка фильма"},
    {"", T::Text, "the join of the chosen files", "объединение выбранных файлов"},
    // Reasons the readers give
    {"", T::Text, "no reader for this file type", "файлы этого типа не читаются"},
    {"", T::Text, "Read beyond end of file", "Чтение за концом файла"},
    {"", T::Text, "A chunk of the picture runs past the end of the file",
     "Блок изображения выходит за конец файла"},
    {"", T::Text, "Cannot open %1: %2", "Не удаётся открыть %1: %2"},
    {"", T::Text, "Cannot open \"%1\": %2", "Не удаётся открыть \"%1\": %2"},
    {"", T::Text, "Cannot read %1: %2", "Не удаётся прочитать %1: %2"},
    {"", T::Text, "Cannot create %1: %2", "Не удаётся создать %1: %2"},
    {"", T::Text, "Cannot create \"%1\": %2", "Не удаётся создать \"%1\": %2"},
    {"", T::Text, "Cannot write %1: %2", "Не удаётся записать %1: %2"},
    {"", T::Text, "Cannot write \"%1\": %2", "Не удаётся записать \"%1\": %2"},
    {"", T::Text, "\"%1\" holds no radiometric data", "\"%1\" не содержит радиометрических данных"},
    {"", T::Text, "\"%1\" is too large", "\"%1\" слишком велик"},
    {"", T::Text, "\"%1\" is not a readable bitmap", "\"%1\" не читается как точечный рисунок"},
    {"", T::Text, "There is no frame %1", "Кадра %1 нет"},
    {"", T::Text, "The temperature range in \"%1\" is not valid", "Неверный диапазон температур в \"%1\""},
    {"", T::Text, "The picture size of \"%1\" is not valid", "Неверный размер изображения в \"%1\""},
    {"", T::Text, "The frame size in \"%1\" is not valid", "Неверный размер кадра в \"%1\""},
    {"", T::Text, "The frame of \"%1\" (%2 x %3 pixels) is too large to load",
     "Кадр \"%1\" (%2 x %3 пикселей) слишком велик для загрузки"},
    {"", T::Text, "The frame of %1 (%2 x %3 pixels) is too large to load",
     "Кадр %1 (%2 x %3 пикселей) слишком велик для загрузки"},
    {"", T::Text, "%1 is too short for a thermogram header", "%1 короче заголовка термограммы"},
    {"", T::Text, "%1 is too short for a film header", "%1 короче заголовка фильма"},
    {"", T::Text, "%1 has an empty frame size", "У %1 нулевой размер кадра"},
    {"", T::Text, "%1 has no frame %2 (it holds %3)", "В %1 нет кадра %2 (кадров в нём: %3)"},
    {"", T::Text, "\"%1\" has no frame %2 (it holds %3)", "В \"%1\" нет кадра %2 (кадров в нём: %3)"},
    {"", T::Text, "%1 has the unknown format version %2", "У %1 неизвестная версия формата %2"},
    {"", T::Text, "%1 has no valid temperature rule (its Scale or Offset is not a number)",
     "У %1 нет верного температурного пересчёта (его Scale или Offset не число)"},
    {"", T::Text, "%1 is shorter than its %2 frames need", "%1 короче, чем нужно для его кадров (%2)"},
    {"", T::Text, "%1 is not a film", "%1 не фильм"},
    {"", T::Text, "The film %1 does not exist", "Фильма %1 нет"},
    {"", T::Text, "%1 holds frames of %2 x %3, not %4 x %5", "В %1 кадры %2 x %3, а не %4 x %5"},
    {"", T::Text, "%1 already holds the most frames a film can hold",
     "В %1 уже наибольшее возможное число кадров"},
    {"", T::Text, "Only grey and RGB pictures of 8 or 16 bits per sample can be read",
     "Читаются только серые и RGB-изображения с 8 или 16 битами на отсчёт"},
    {"", T::Text, "PNG library failure", "Ошибка библиотеки PNG"},
    // The palette files of the palette editor
    {"", T::Text, "The palette file \"%1\" does not exist.", "Файла палитры \"%1\" нет."},
    {"", T::Text, "The palette file \"%1\" cannot be read: %2", "Файл палитры \"%1\" не читается: %2"},
    {"", T::Text, "The palette file \"%1\" could not be written: %2", "Файл палитры \"%1\" не записан: %2"},
    {"", T::Text, "\"%1\" is not a palette file of this kind: %2", "\"%1\" не файл палитры этого вида: %2"},
    {"", T::Text, "256 colours are %1 bytes long.", "256 цветов занимают %1 байт."},
    {"", T::Text, "a palette needs at least two nodes.", "в палитре нужно не меньше двух узлов."},
    {"", T::Text, "a palette of 256 colours is %1 bytes long.", "палитра из 256 цветов занимает %1 байт."},
    {"", T::Text, "an end node is hidden.", "крайний узел скрыт."},
    {"", T::Text, "its header is not that of a 256-colour RIFF palette.",
     "его заголовок не заголовок 256-цветной палитры RIFF."},
    {"", T::Text, "longer than %1 bytes.", "длиннее %1 байт."},
    {"", T::Text, "node %1 has no valid colour.", "у узла %1 неверный цвет."},
    // The calibration form: its tabs, its camera button and its messages
    {"", T::Text, "Exp1(3-5)", "Эксп1(3-5)"},
    {"", T::Text, "Exp2(3-5)", "Эксп2(3-5)"},
    {"", T::Text, "Exp3(3-5)", "Эксп3(3-5)"},
    {"", T::Text, "Exp1(8-12)", "Эксп1(8-12)"},
    {"", T::Text, "Exp2(8-12)", "Эксп2(8-12)"},
    {"", T::Text, "Exp3(8-12)", "Эксп3(8-12)"},
    {"", T::Text, "Connect CAM", "Подключить камеру"},
    {"", T::Text, "Connect USB", "Подключить USB"},
    {"", T::Text, "USB Connected", "USB подключён"},
    {"", T::Text, "The camera did not answer", "Камера не ответила"},
    {"", T::Text, "Not connected: press \"Connect CAM\" first",
     "Нет связи: сначала нажмите «Подключить камеру»"},
    {"", T::Text, "Another exchange with the camera is under way", "Обмен с камерой уже идёт"},
    {"", T::Text, "Not while the camera is scanning", "Только когда камера не сканирует"},
    {"", T::Text, "No link to the camera", "Нет связи с камерой"},
    {"", T::Text, "Read and WriteShort go over the network link, which a USB camera does not have",
     "«Прочитать» и «Записать кратко» работают по сети, а у USB-камеры сетевой связи нет"},
    {"", T::Text, "INI file", "Файл INI"},
    {"", T::Text, "The set was not saved, so it stays open: %1", "Набор не сохранён и остаётся открытым: %1"},
    {"", T::Text, "The calibration was not saved: %1", "Калибровка не сохранена: %1"},
    {"", T::Text, "Proceed with Emissivity?", "Пересчитать по излучательности?"},
    {"", T::Text, "Proceed with Ambient?", "Пересчитать по окружению?"},
    {"", T::Text,
     "Point %1 (%2 °C) has no true temperature at emissivity %3 and ambient %4 °C; no point was changed",
     "У точки %1 (%2 °C) нет истинной температуры при излучательности %3 и окружении %4 °C; ни одна "
     "точка не изменена"},
    {"", T::Text, "Cannot write [%1] %2 to %3", "Не удаётся записать [%1] %2 в %3"},
    {"", T::Text, "Cannot write [%1] to %2", "Не удаётся записать [%1] в %2"},
    {"", T::Text, "Cannot read %1 to save the calibration",
     "Не удаётся прочитать %1, чтобы сохранить калибровку"},
    // The 3-D view and the video settings
    {"", T::Text, "Folder for saved frames", "Папка для сохраняемых кадров"},
    {"", T::Text, "Here we are in ServiceMode", "Сервисный режим включён"},
    {"", T::Text, "The device has no settings to adjust.", "У устройства нет настраиваемых параметров."},
    {"", T::Text, "Restore Defaults", "Восстановить исходные"},
    // The head control window: its tabs, the names of its settings and registers (which its messages
    // name too), the values it shows, and its messages
    {"", T::Text, "Stitching Settings", "Настройки сшивания"},
    {"", T::Text, "Qor values", "Значения Qor"},
    {"", T::Text, "Tilt", "Наклон"},
    {"", T::Text, "Line Heel", "Крен строки"},
    {"", T::Text, "Line Yaw", "Рыскание строки"},
    {"", T::Text, "Decode DualScans", "Разделять двойные сканы"},
    {"", T::Text, "HorArc", "Гор. дуга"},
    {"", T::Text, "VerArc", "Верт. дуга"},
    {"", T::Text, "NonOrthogonality", "Неортогональность"},
    {"", T::Text, "Blending", "Смешивание"},
    {"", T::Text, "PointHit counting", "Подсчёт попаданий точек"},
    {"", T::Text, "Draw Frame Borders", "Рисовать границы кадров"},
    {"", T::Text, "Draw Frames by Levels", "Рисовать кадры по уровням"},
    {"", T::Text, "Double Pixels", "Удвоение пикселей"},
    {"", T::Text, "Horizon Correction", "Поправка горизонта"},
    {"", T::Text, "CamPos Top Limit", "Предел камеры сверху"},
    {"", T::Text, "CamPos Bottom Limit", "Предел камеры снизу"},
    {"", T::Text, "CamPos Left Limit", "Предел камеры слева"},
    {"", T::Text, "CamPos Right Limit", "Предел камеры справа"},
    {"", T::Text, "FrameCut Left", "Обрезка кадра слева"},
    {"", T::Text, "FrameCut Right", "Обрезка кадра справа"},
    {"", T::Text, "FrameCut Top", "Обрезка кадра сверху"},
    {"", T::Text, "FrameCut Bottom", "Обрезка кадра снизу"},
    {"", T::Text, "Sttchng Column Priority", "Сшивание по столбцам"},
    {"", T::Text, "Sttchng Left To Right", "Сшивание слева направо"},
    {"", T::Text, "Sttchng Top To Bottom", "Сшивание сверху вниз"},
    {"", T::Text, "true", "да"},
    {"", T::Text, "false", "нет"},
    {"", T::Text, "%1 pxl", "%1 пкс"},
    {"", T::Text, "FrameTilt", "Наклон кадра"},
    {"", T::Text, "Nonorthogonality", "Неортогональность"},
    {"", T::Text, "StripHeel", "Крен полосы"},
    {"", T::Text, "VerticalMax", "Макс. по вертикали"},
    {"", T::Text, "VerticalMin", "Мин. по вертикали"},
    {"", T::Text, "RatioHorClicks", "Щелчки по горизонтали"},
    {"", T::Text, "RatioHorRevs", "Обороты по горизонтали"},
    {"", T::Text, "RatioVerClicks", "Щелчки по вертикали"},
    {"", T::Text, "RatioVerRevs", "Обороты по вертикали"},
    {"", T::Text, "VoltageLimit", "Предел напряжения"},
    {"", T::Text, "VoltageLastPowerOff", "Напряжение при выключении"},
    {"", T::Text, "Qor restarted", "Перезапусков Qor"},
    {"", T::Text, "QorType", "Тип Qor"},
    {"", T::Text, "QorVersion", "Версия Qor"},
    {"", T::Text, "QorSerial", "Серийный номер Qor"},
    {"", T::Text, "ProgrammedDate", "Дата программирования"},
    {"", T::Text, "MotoSeconds", "Время работы мотора"},
    {"", T::Text, "%1: '%2' is not a whole number in %3 .. %4", "%1: «%2» — не целое число в %3 .. %4"},
    {"", T::Text, "%1: '%2' is not an angle in 0 .. %3", "%1: «%2» — не угол в 0 .. %3"},
    {"", T::Text, "QorType: '%1' does not start with a printable ASCII character",
     "Тип Qor: «%1» не начинается с печатного символа ASCII"},
    {"", T::Text, "QorVersion: '%1' is not printable ASCII", "Версия Qor: «%1» — не печатные символы ASCII"},
    {"", T::Text, "The value list is incomplete", "Список значений неполон"},
    {"", T::Text, "Re-stitching: the main window cannot be reached", "Пересшивание: главное окно недоступно"},
    {"", T::Text, "The registers were not written (see the log)", "Регистры не записаны (см. журнал)"},
    {"", T::Text, "Reading head reports; choose TurnDownReprtng again to stop",
     "Чтение отчётов головки; для остановки снова выберите «Отключить отчёты»"},
    {"", T::Text, "Qor type  %1, Ver.%2, Ser#%3", "Тип Qor  %1, вер.%2, сер.№%3"},
    {"", T::Text, " found at %1:%2", " найдена по адресу %1:%2"},
    {"", T::Text, " found on COM%1", " найдена на COM%1"},
    {"", T::Text, "Horizontal", "По горизонтали"},
    {"", T::Text, "Vertical", "По вертикали"},
    {"", T::Text, "Give counter reading to track to", "Показание счётчика, к которому вести"},
    // The film review window's check of its alarm limits, and the log window's save
    {"", T::Text, "'%1' is not a valid floating point value", "«%1» — не число"},
    {"", T::Text, "logger", "Журнал"},
    {"", T::Text, "Cannot create the folder %1", "Не удаётся создать папку %1"},
    // Why a file could not be written: the whole-file writer's reasons, and the system's for them
    {"", T::Text, "cannot create %1: %2", "не удаётся создать %1: %2"},
    {"", T::Text, "cannot lock %1: %2", "не удаётся заблокировать %1: %2"},
    {"", T::Text, "cannot write %1: %2", "не удаётся записать %1: %2"},
    {"", T::Text, "cannot remove %1: %2", "не удаётся удалить %1: %2"},
    {"", T::Text, "another program keeps writing %1: %2", "другая программа всё ещё записывает %1: %2"},
    {"", T::Text, "the file is not open", "файл не открыт"},
    {"", T::Text, "another program keeps writing the file", "другая программа всё ещё записывает файл"},
    {"", T::Text, "Permission denied", "Отказано в доступе"},
    {"", T::Text, "Operation not permitted", "Операция не разрешена"},
    {"", T::Text, "No such file or directory", "Нет такого файла или папки"},
    {"", T::Text, "Read-only file system", "Файловая система только для чтения"},
    {"", T::Text, "No space left on device", "На устройстве не осталось места"},
    {"", T::Text, "Disk quota exceeded", "Превышена дисковая квота"},
    {"", T::Text, "Input/output error", "Ошибка ввода-вывода"},
    {"", T::Text, "Is a directory", "Это папка"},
    {"", T::Text, "Not a directory", "Это не папка"},
    {"", T::Text, "File exists", "Файл уже существует"},
    {"", T::Text, "File name too long", "Слишком длинное имя файла"},
    {"", T::Text, "File too large", "Файл слишком велик"},
    {"", T::Text, "Device or resource busy", "Устройство или ресурс заняты"},
    {"", T::Text, "Too many open files", "Слишком много открытых файлов"},
    {"", T::Text, "Too many levels of symbolic links", "Слишком много уровней символьных ссылок"},
    {"", T::Text, "Invalid cross-device link", "Недопустимая ссылка между устройствами"},
    // The labels of the snapshot's info lines
    {"", T::Text, "Name: ", "Имя: "},
    {"", T::Text, "Info: ", "Инфо: "},
    {"", T::Text, "Date: ", "Дата: "},
    {"", T::Text, "Time: ", "Время: "},
    // The save, join, export and sidecar commands
    {"", T::Text, "Save with comment", "сохранение с комментарием"},
    {"", T::Text, "There is no thermogram to save", "Нет термограммы для сохранения"},
    {"", T::Text, "\"%1\" exists already: this panorama cell was saved before",
     "\"%1\" уже есть: эта ячейка панорамы уже сохранена"},
    {"", T::Text, "The two band thermograms are missing", "Нет термограмм двух диапазонов"},
    {"", T::Text, "Save As is not available", "«Сохранить как» недоступно"},
    {"", T::Text, "\"%1\" does not exist", "\"%1\" не существует"},
    {"", T::Text, "Frame %1 of \"%2\" is %3 x %4 pixels; the film holds frames of %5 x %6",
     "Кадр %1 файла \"%2\" имеет размер %3 x %4 пикселей, а кадры фильма %5 x %6"},
    {"", T::Text, "No files to join", "Нет файлов для объединения"},
    {"", T::Text, "The files hold %1 frames; a film holds at most %2",
     "В файлах кадров: %1, а в фильме их может быть не больше %2"},
    {"", T::Text, "Joining was cancelled", "Объединение отменено"},
    {"", T::Text, "Unknown picture type", "Неизвестный тип изображения"},
    {"", T::Text, "The film \"%1\" can no longer be read.", "Фильм \"%1\" больше не читается."},
    {"", T::Text, "Unable to write to %1", "Не удаётся записать в %1"},
    {"", T::Text, "There is no picture to write", "Нет изображения для записи"},
    {"", T::Text, "JPEG encoder: %1", "Кодировщик JPEG: %1"},
    {"", T::Text, "BMP encoder: %1", "Кодировщик BMP: %1"},
    {"", T::Text, "GIF encoder: %1", "Кодировщик GIF: %1"},
    {"", T::Text, "out of memory", "не хватает памяти"},
    {"", T::Text, "A GIF needs an 8-bit picture with a colour table",
     "Для GIF нужно 8-битное изображение с таблицей цветов"},
    {"", T::Text, "The picture is too large for a GIF", "Изображение слишком велико для GIF"},
};

const WindowCaptionRows kWindowRows[] = {
    {"PaletteForm", kPaletteFormRows},
    {"PrintForm", kPrintFormRows},
    {"FilmSaveForm", kFilmSaveFormRows},
    {"GraphForm", kGraphFormRows},
    {"QorCtrl", kQorCtrlRows},
    {"InfoForm", kInfoFormRows},
    {"InterfaceForm", kInterfaceFormRows},
    {"ProgressForm", kProgressFormRows},
    {"FilmProcessForm", kFilmProcessFormRows},
    {"OpenForm", kOpenFormRows},
    {"ActivateTCPServerForm", kActivateTCPServerFormRows},
    {"CalibrForm", kCalibrFormRows},
    {"GLview", kGLviewRows},
    {"FormVideo", kFormVideoRows},
    {"Set0Dialog", kSet0DialogRows},
    {"logger", kLoggerRows},
};

// Captions go to "text" (labels, buttons, check boxes, actions) or, where there is none, "title"
// (menus, group boxes).
void SetCaption(QObject &object, const QString &text) {
  const QMetaObject *meta = object.metaObject();
  for (const char *name : {"text", "title"}) {
    if (meta->indexOfProperty(name) >= 0) {
      object.setProperty(name, text);
      return;
    }
  }
}

// A list's items are the rows of the model it owns.
void SetItems(QObject &list, const QString &texts) {
  auto *model = list.findChild<QAbstractItemModel *>(QString(), Qt::FindDirectChildrenOnly);
  if (!model)
    return;
  const QStringList items = texts.split(QLatin1Char('|'));
  for (int row = 0; row < model->rowCount() && row < items.size(); ++row)
    model->setData(model->index(row, 0), items[row], Qt::DisplayRole);
}

// A table's column captions are the horizontal header of the model it owns.
void SetHeaders(QObject &table, const QString &texts) {
  auto *model = table.findChild<QAbstractItemModel *>(QString(), Qt::FindDirectChildrenOnly);
  if (!model)
    return;
  const QStringList captions = texts.split(QLatin1Char('|'));
  for (int column = 0; column < model->columnCount() && column < captions.size(); ++column)
    model->setHeaderData(column, Qt::Horizontal, captions[column], Qt::DisplayRole);
}

// The objects below `root` by name, each name's in the order findChildren gives them. One walk of the
// tree instead of one per caption row: the main window holds thousands of objects.
QHash<QString, QList<QObject *>> ObjectsByName(const QObject &root) {
  QHash<QString, QList<QObject *>> byName;
  for (QObject *object : root.findChildren<QObject *>())
    if (const QString name = object->objectName(); !name.isEmpty())
      byName[name].append(object);
  return byName;
}

void SetRows(QObject &root, std::span<const CaptionRow> rows, bool russian, LanguageTexts &texts) {
  const QHash<QString, QList<QObject *>> byName = ObjectsByName(root);
  for (const CaptionRow &row : rows) {
    const char *chosen = russian ? row.russian : row.english;
    if (chosen == nullptr)
      continue;
    const QString text = QString::fromUtf8(chosen);
    switch (row.target) {
    case T::BaseCaption:
      texts.baseCaption = text;
      break;
    case T::WindowCaption:
      root.setProperty("windowTitle", text);
      break;
    case T::StatText:
      texts.statTexts[static_cast<std::size_t>(row.component[0] - '0')] = text;
      break;
    case T::Text:
      break;
    case T::Hint:
    case T::Caption:
    case T::Items:
    case T::Headers:
    case T::Title:
      for (QObject *object : byName.value(QString::fromLatin1(row.component))) {
        if (row.target == T::Hint)
          object->setProperty("toolTip", text);
        else if (row.target == T::Items)
          SetItems(*object, text);
        else if (row.target == T::Headers)
          SetHeaders(*object, text);
        else if (row.target == T::Title)
          object->setProperty("title", text);
        else
          SetCaption(*object, text);
      }
      break;
    }
  }
}

// ---- Composed texts ----

// One text row whose English holds values: the regular expression that takes a text of its form apart.
struct TextPattern {
  QRegularExpression form;
  std::vector<int> values;  // the value number ("%n") of each capture, in order
  std::vector<bool> quoted; // whether the English puts that capture in double quotes
  qsizetype ownLength = 0;  // characters of the row's own words, the values left out
  const char *russian = nullptr;
};

struct TextIndex {
  QHash<QString, const char *> exact;
  std::vector<TextPattern> patterns;
};

TextIndex BuildTextIndex() {
  TextIndex index;
  for (const CaptionRow &row : kTexts) {
    const QString english = QString::fromUtf8(row.english);
    index.exact.insert(english, row.russian);
    TextPattern pattern;
    QString expression;
    qsizetype literalStart = 0;
    for (qsizetype i = 0; i + 1 < english.size(); ++i) {
      if (english[i] != QLatin1Char('%') || english[i + 1] < QLatin1Char('1') ||
          english[i + 1] > QLatin1Char('9'))
        continue;
      const QString literal = english.mid(literalStart, i - literalStart);
      const bool quoted = i > 0 && english[i - 1] == QLatin1Char('"') && i + 2 < english.size() &&
                          english[i + 2] == QLatin1Char('"');
      // A quoted name holds no quote, so that a row about a file cannot swallow the notice around it.
      expression += QRegularExpression::escape(literal) +
                    (quoted ? QStringLiteral("([^\"]*)") : QStringLiteral("(.*?)"));
      pattern.ownLength += literal.size();
      pattern.values.push_back(english[i + 1].digitValue());
      pattern.quoted.push_back(quoted);
      literalStart = i + 2;
      ++i;
    }
    if (pattern.values.empty())
      continue;
    const QString tail = english.mid(literalStart);
    expression += QRegularExpression::escape(tail);
    pattern.ownLength += tail.size();
    // A row made of values alone would fit every text.
    if (pattern.ownLength == 0)
      continue;
    pattern.form.setPattern(QRegularExpression::anchoredPattern(expression));
    pattern.form.setPatternOptions(QRegularExpression::DotMatchesEverythingOption);
    pattern.russian = row.russian;
    index.patterns.push_back(std::move(pattern));
  }
  return index;
}

const TextIndex &Texts() {
  static const TextIndex index = BuildTextIndex();
  return index;
}

// A reason inside a notice inside a notice is as deep as the program composes.
constexpr int kDeepestValue = 4;

QString RussianText(const QString &text, int depth) {
  const TextIndex &index = Texts();
  if (const auto exact = index.exact.constFind(text); exact != index.exact.cend())
    return QString::fromUtf8(exact.value());
  if (depth > kDeepestValue || text.isEmpty())
    return text;
  const TextPattern *best = nullptr;
  QRegularExpressionMatch bestMatch;
  for (const TextPattern &pattern : index.patterns) {
    if (best && pattern.ownLength <= best->ownLength)
      continue;
    QRegularExpressionMatch match = pattern.form.match(text);
    if (match.hasMatch()) {
      best = &pattern;
      bestMatch = std::move(match);
    }
  }
  if (!best)
    return text;
  // The values by their number; a quoted one is a name and stays as it is.
  QString values[10];
  for (std::size_t k = 0; k < best->values.size(); ++k) {
    const QString value = bestMatch.captured(static_cast<int>(k) + 1);
    values[best->values[k]] = best->quoted[k] ? value : RussianText(value, depth + 1);
  }
  // The values go in where the Russian names them, in one pass, so that a value holding "%2" stays so.
  const QString russian = QString::fromUtf8(best->russian);
  QString result;
  for (qsizetype i = 0; i < russian.size(); ++i) {
    if (russian[i] == QLatin1Char('%') && i + 1 < russian.size() && russian[i + 1] >= QLatin1Char('1') &&
        russian[i + 1] <= QLatin1Char('9')) {
      result += values[russian[i + 1].digitValue()];
      ++i;
    } else {
      result += russian[i];
    }
  }
  return result;
}

} // namespace

std::span<const CaptionRow> CaptionTable() {
  return kCaptionRows;
}

std::span<const CaptionRow> OwnCaptionTable() {
  return kOwnRows;
}

std::span<const WindowCaptionRows> WindowCaptionTable() {
  return kWindowRows;
}

std::span<const CaptionRow> TextTable() {
  return kTexts;
}

int EffectiveLanguage(int language) {
  return language == 1 ? 1 : 0;
}

QString LanguageText(const QString &text, int language) {
  return EffectiveLanguage(language) == 1 ? RussianText(text, 0) : text;
}

LanguageTexts SetLanguageCaptions(QObject &root, int language) {
  const bool russian = EffectiveLanguage(language) == 1;
  LanguageTexts texts;
  SetRows(root, kCaptionRows, russian, texts);
  SetRows(root, kOwnRows, russian, texts);
  return texts;
}

void SetWindowCaptions(QObject &window, int language) {
  const bool russian = EffectiveLanguage(language) == 1;
  LanguageTexts unused;
  for (const WindowCaptionRows &group : kWindowRows)
    if (window.objectName() == QLatin1String(group.window))
      SetRows(window, group.rows, russian, unused);
}

} // namespace calidarix
